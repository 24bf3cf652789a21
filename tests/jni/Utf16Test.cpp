/*
 * Checks the conversions between UTF-8 strings and UTF-16 code units against tables of literal
 * pairs. Valid text runs both ways, malformed input only in the direction that has to replace it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/Utf16.h"

namespace {

using engine::host::utf16ToUtf8;
using engine::host::utf8ToUtf16;
using Units = std::vector<std::uint16_t>;

const std::uint16_t kBad = 0xFFFD;

TEST(Utf16, ValidTextGoesBothWays) {
    // The last two rows need surrogate pairs: U+1F600 less 0x10000 is 0xF600, whose top ten bits
    // 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
    const struct {
        std::string utf8;
        Units units;
    } cases[] = {
        {"", {}},
        {"a~", {'a', '~'}},
        {"é", {0xE9}},
        {"しりとり", {0x3057, 0x308A, 0x3068, 0x308A}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"😀", {0xD83D, 0xDE00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},  // U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.units) << c.utf8;
        EXPECT_EQ(utf16ToUtf8(c.units.data(), c.units.size()), c.utf8);
    }
}

// Each byte that cannot be part of a character, and each longest start of a
// sequence that does not finish, becomes one U+FFFD; what follows is kept.
TEST(Utf16, BadUtf8BecomesReplacementCharacters) {
    // In E3 81 7A the 81 fits after E3, so both become one U+FFFD and z stays. After E0 a second
    // byte must be at least A0, so E0 80 AF gives three.
    const struct {
        const char* name;
        std::string utf8;
        Units units;
    } cases[] = {
        {"stray byte", "a\xFF" "b", {'a', kBad, 'b'}},
        {"continuation alone", "\x80", {kBad}},
        {"cut short", "\xE3\x81", {kBad}},
        {"cut short before ASCII", "\xE3\x81z", {kBad, 'z'}},
        {"overlong", "\xC0\xAF", {kBad, kBad}},
        {"overlong three bytes", "\xE0\x80\xAF", {kBad, kBad, kBad}},
        {"Java's two-byte NUL", "\xC0\x80", {kBad, kBad}},
        {"surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToUtf16(c.utf8), c.units) << c.name;
}

TEST(Utf16, LoneSurrogatesBecomeReplacementCharacters) {
    // EF BF BD is U+FFFD in UTF-8. The literal is split before "a" because a hex escape would
    // otherwise take that letter as another digit.
    const struct {
        Units units;
        std::string utf8;
    } cases[] = {
        {{0xD800, 'a'}, "\xEF\xBF\xBD" "a"},
        {{0xDC00}, "\xEF\xBF\xBD"},
        {{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // the right halves, the wrong way round
        {{'a', 0xD83D}, "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf16ToUtf8(c.units.data(), c.units.size()), c.utf8);
}

}  // namespace
