/*
 * Converts whole strings between UTF-8 and UTF-16, one code point at a time. Towards UTF-16,
 * decode reads a code point and moves the index past it, and the caller splits it into one or two
 * units. Towards UTF-8, the caller joins surrogate pairs and append writes one to four bytes.
 * Malformed input never stops a conversion: U+FFFD takes its place and the loop goes on.
 */
#include "host/Utf16.h"

namespace engine {
namespace host {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

// The code point of the sequence at text[i], advancing i past it; an invalid
// sequence gives U+FFFD and advances past its longest valid-looking start,
// as a decoder that never skips a valid character must.
std::uint32_t decode(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    std::uint32_t cp = 0, min = 0;
    // C0 and C1 could only start overlong forms, so they join stray continuation bytes and F5
    // upwards in the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    size_t k = 1;
    for (; k < length; ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) break;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
        // Overlong, surrogate or beyond U+10FFFF as soon as the second byte tells.
        if (k == 1) {
            // The lowest code point still reachable, with the missing bits as zero. ED A0 gives cp
            // 0x360, shifted by 6 to 0xD800: a surrogate, so only ED is consumed.
            const std::uint32_t top = cp << (6 * (length - 2));
            if (top < min || (top >= 0xD800 && top <= 0xDFFF) || top > 0x10FFFF) break;
        }
    }
    if (k < length) {
        // k is at least 1, so i always moves on, and the byte that broke the sequence is decoded
        // afresh.
        i += k;
        return kReplacement;
    }
    i += length;
    return cp;
}

void append(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::vector<std::uint16_t> utf8ToUtf16(const std::string& utf8) {
    std::vector<std::uint16_t> out;
    // No sequence yields more units than it has bytes, so this is enough.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const std::uint32_t cp = decode(utf8, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<std::uint16_t>(cp));
        } else {
            // U+1F600 less 0x10000 is 0xF600: the upper bits give 0xD83D, the low ten 0xDE00.
            out.push_back(static_cast<std::uint16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<std::uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string utf16ToUtf8(const std::uint16_t* units, size_t count) {
    std::string out;
    // A unit needs at most three bytes; a surrogate pair needs four for two units.
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const std::uint32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            append(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            append(out, kReplacement);
        } else {
            append(out, u);
        }
    }
    return out;
}

}  // namespace host
}  // namespace engine
