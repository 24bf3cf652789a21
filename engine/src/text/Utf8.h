#pragma once
// The characters of UTF-8 text as the text code counts them: each valid
// sequence is one character, and each byte of a broken sequence is a
// character of its own, so that any bytes can be measured, broken and drawn.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {
namespace text {

struct Utf8Char {
    uint32_t codePoint;  // U+FFFD for a broken byte
    size_t length;       // bytes
};

inline bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

inline Utf8Char decodeUtf8(std::string_view s, size_t i) {
    constexpr Utf8Char kBroken{0xFFFD, 1};
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return {c, 1};
    size_t n;
    uint32_t cp, min;
    if ((c >> 5) == 0x6) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c >> 4) == 0xE) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c >> 3) == 0x1E) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return kBroken;
    }
    if (i + n > s.size()) return kBroken;
    for (size_t k = 1; k < n; ++k) {
        const auto cc = static_cast<unsigned char>(s[i + k]);
        if (!isUtf8Continuation(cc)) return kBroken;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are broken too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kBroken;
    return {cp, n};
}

}  // namespace text
}  // namespace engine
