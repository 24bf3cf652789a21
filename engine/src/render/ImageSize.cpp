#include "render/ImageSize.h"

#include <cstdint>

namespace engine {
namespace render {

namespace {

// Larger sides than this are not believed: no texture of ours comes near.
constexpr uint32_t kMaxSide = 1u << 16;

uint32_t bigEndian(std::string_view b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

bool accept(uint32_t w, uint32_t h, int& width, int& height) {
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool pngSize(std::string_view b, int& width, int& height) {
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height.
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (b.size() < 24 || b.substr(0, 8) != std::string_view(kSignature, 8)) return false;
    if (bigEndian(b, 8, 4) != 13 || b.substr(12, 4) != "IHDR") return false;
    return accept(bigEndian(b, 16, 4), bigEndian(b, 20, 4), width, height);
}

bool jpegSize(std::string_view b, int& width, int& height) {
    if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF) return false;
        const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image end or scan data before any frame
        const uint32_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return false;
        // Start of frame: every SOFn but DHT (C4), JPG (C8) and DAC (CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 7 || at + 9 > b.size()) return false;
            return accept(bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2), width, height);
        }
        at += 2 + length;
    }
    return false;
}

}  // namespace

bool readImageSize(std::string_view bytes, int& width, int& height) {
    return pngSize(bytes, width, height) || jpegSize(bytes, width, height);
}

}  // namespace render
}  // namespace engine
