/*
 * Converts readings between katakana and hiragana by decoding one three-byte UTF-8 character at a
 * time, shifting its code point and encoding it again. Both directions share the same ranges and
 * offset, and the prolonged mark passes through unshifted.
 */
#include "Kana.h"

namespace {

constexpr char32_t kProlongedMark = 0x30FC;
constexpr char32_t kHiraganaFirst = 0x3041, kHiraganaLast = 0x3096;
constexpr char32_t kKatakanaFirst = 0x30A1, kKatakanaLast = 0x30F6;
// The two blocks run in parallel, 0x60 apart: か U+304B and カ U+30AB.
constexpr char32_t kKatakanaOffset = kKatakanaFirst - kHiraganaFirst;

// Every character we keep is a three-byte sequence in U+3000..U+3FFF.
bool readKana(const std::string& s, size_t& i, char32_t& cp) {
    // On failure `i` and `cp` are left untouched.
    if (i + 3 > s.size()) return false;
    const auto b0 = static_cast<unsigned char>(s[i]);
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (b0 != 0xE3 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return false;
    // The bytes E3 81 8B give 0x3000 | 0x40 | 0x0B = 0x304B, か.
    cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | char32_t(b2 & 0x3F);
    i += 3;
    return true;
}

// Writes three bytes whatever the value, which is right for U+0800 to U+FFFF; the callers pass
// kana from readKana.
void appendUtf8(std::string& out, char32_t cp) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

} // namespace

namespace Kana {

bool toHiragana(const std::string& reading, std::string& hiragana) {
    hiragana.clear();
    if (reading.empty()) return false;
    for (size_t i = 0; i < reading.size();) {
        char32_t cp;
        if (!readKana(reading, i, cp)) return false;
        if (cp >= kKatakanaFirst && cp <= kKatakanaLast)
            cp -= kKatakanaOffset;
        else if (!(cp >= kHiraganaFirst && cp <= kHiraganaLast) && cp != kProlongedMark)
            return false;
        appendUtf8(hiragana, cp);
    }
    return true;
}

std::string toKatakana(const std::string& hiragana) {
    std::string out;
    out.reserve(hiragana.size());
    for (size_t i = 0; i < hiragana.size();) {
        char32_t cp;
        // Input that cannot be decoded ends the conversion, and the part done so far is returned.
        if (!readKana(hiragana, i, cp)) return out;
        if (cp >= kHiraganaFirst && cp <= kHiraganaLast) cp += kKatakanaOffset;
        appendUtf8(out, cp);
    }
    return out;
}

} // namespace Kana
