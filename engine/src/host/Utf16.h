#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace host {

// Conversions between UTF-8 and the UTF-16 of Java strings. Java's own
// "modified UTF-8" (NUL as two bytes, characters outside the Basic
// Multilingual Plane as two 3-byte surrogates) is not UTF-8, so strings
// cross the bridge as UTF-16. What is not valid on one side becomes U+FFFD
// on the other: a byte that starts no UTF-8 sequence, a truncated or
// overlong sequence, an encoded surrogate, a lone surrogate in UTF-16.
std::vector<std::uint16_t> utf8ToUtf16(const std::string& utf8);
std::string utf16ToUtf8(const std::uint16_t* units, size_t count);

}  // namespace host
}  // namespace engine
