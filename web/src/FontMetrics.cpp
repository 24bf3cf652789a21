/*
 * Reads a font's vertical metrics out of its raw bytes and scales them to pixels. read walks the
 * table directory, notes where head and hhea start and copies four big-endian fields from them.
 * The pixel methods divide by unitsPerEm, so they need a read that returned true first.
 */
#include "FontMetrics.h"

#include <cmath>

namespace {

uint32_t u32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) | (uint32_t(uint8_t(b[at + 2])) << 8) |
           uint32_t(uint8_t(b[at + 3]));
}
uint16_t u16(const std::string& b, size_t at) { return uint16_t((uint8_t(b[at]) << 8) | uint8_t(b[at + 1])); }
int16_t s16(const std::string& b, size_t at) { return static_cast<int16_t>(u16(b, at)); }

int ceilPixels(int units, int size, int unitsPerEm) {
    // Whole results stay whole and fractions go up: at size 20 with 1000 units per em, 1050 units
    // give 21 and 1060 units (21.2) give 22.
    return static_cast<int>(std::ceil(static_cast<double>(units) * size / unitsPerEm - 1e-9));
}

}  // namespace

bool FontMetrics::read(const std::string& bytes) {
    if (bytes.size() < 12) return false;
    const uint16_t tables = u16(bytes, 4);
    if (12 + size_t(tables) * 16 > bytes.size()) return false;
    size_t head = 0, hhea = 0;
    for (uint16_t i = 0; i < tables; ++i) {
        const size_t entry = 12 + size_t(i) * 16;
        const std::string tag = bytes.substr(entry, 4);
        const uint32_t offset = u32(bytes, entry + 8);
        const uint32_t length = u32(bytes, entry + 12);
        if (size_t(offset) + length > bytes.size()) continue;
        if (tag == "head" && length >= 54) head = offset;
        if (tag == "hhea" && length >= 36) hhea = offset;
    }
    // Offset 0 can stand for "not found", since the file's own header lies there.
    if (!head || !hhea) return false;
    unitsPerEm = u16(bytes, head + 18);
    ascender = s16(bytes, hhea + 4);
    descender = s16(bytes, hhea + 6);
    lineGap = s16(bytes, hhea + 8);
    return unitsPerEm > 0;
}

int FontMetrics::ascentPixels(int size) const { return ceilPixels(ascender, size, unitsPerEm); }

int FontMetrics::lineHeightPixels(int size) const { return ceilPixels(ascender - descender, size, unitsPerEm); }

int FontMetrics::lineSkipPixels(int size) const {
    return ceilPixels(ascender - descender + lineGap, size, unitsPerEm);
}
