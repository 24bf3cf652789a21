#include <gtest/gtest.h>

#include <string>

#include "engine/input/RomajiComposer.h"

using engine::RomajiComposer;

namespace {

struct Case {
    const char* typed;
    const char* kana;
};

TEST(RomajiComposer, ConvertsWhatIsTyped) {
    const Case cases[] = {
        // words
        {"shiritori", "しりとり"},
        {"kitte", "きって"},
        {"gakkou", "がっこう"},
        {"kon'nichiha", "こんにちは"},
        {"konnnichiha", "こんにちは"},
        {"ra-menn", "らーめん"},
        {"ringo", "りんご"},  // n before a consonant
        {"kanji", "かんじ"},
        {"hon", "ほん"},  // a trailing n is ん once flushed
        {"kinnyoubi", "きんようび"},  // nn then y: not にょ
        {"kinyoubi", "きにょうび"},
        {"matcha", "まっちゃ"},
        // spellings of one syllable
        {"si shi ci", "し し し"},
        {"ti chi tu tsu", "ち ち つ つ"},
        {"zi ji di du", "じ じ ぢ づ"},
        {"fu hu wo", "ふ ふ を"},
        {"sha sya cha tya ja jya", "しゃ しゃ ちゃ ちゃ じゃ じゃ"},
        {"kya gyu nyo hyu myo ryu byo pya", "きゃ ぎゅ にょ ひゅ みょ りゅ びょ ぴゃ"},
        {"je che she fa fi fe fo vu va", "じぇ ちぇ しぇ ふぁ ふぃ ふぇ ふぉ ゔ ゔぁ"},
        {"thi dhi", "てぃ でぃ"},
        // small kana
        {"xa li xya lyo xtu ltsu xwa", "ぁ ぃ ゃ ょ っ っ ゎ"},
        // doubled consonants, but not nn
        {"ppa ssha kko", "っぱ っしゃ っこ"},
        // case folds; what is no syllable stays as typed
        {"SHIRITORI", "しりとり"},
        {"q1k", "q1k"},
        {"wwwa", "っっわ"},
        {"-", "ー"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.kana, RomajiComposer::convert(c.typed)) << "typed: " << c.typed;
}

TEST(RomajiComposer, KeepsUndecidedKeysPendingUntilFlushed) {
    RomajiComposer composer;
    EXPECT_EQ("", composer.feed('k'));
    EXPECT_EQ("", composer.feed('y'));
    EXPECT_EQ("ky", composer.pending());
    EXPECT_EQ("きょ", composer.feed('o'));
    EXPECT_EQ("", composer.pending());

    EXPECT_EQ("", composer.feed('n'));
    EXPECT_EQ("n", composer.pending());
    EXPECT_EQ("ん", composer.flush());
    EXPECT_EQ("", composer.pending());

    composer.feed('s');
    composer.feed('h');
    EXPECT_EQ("sh", composer.flush());  // letters that are no kana stay letters
}

TEST(RomajiComposer, BackspaceRemovesOnePendingKey) {
    RomajiComposer composer;
    EXPECT_FALSE(composer.backspace());
    composer.feed('t');
    composer.feed('s');
    EXPECT_TRUE(composer.backspace());
    EXPECT_EQ("t", composer.pending());
    EXPECT_EQ("た", composer.feed('a'));
}

}  // namespace
