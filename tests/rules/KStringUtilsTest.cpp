#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/KStringUtils.h"

namespace {

using Kind = ChainResult::Kind;

const char* kindName(Kind k) {
    switch (k) {
        case Kind::HeadMismatch: return "head mismatch";
        case Kind::Loses: return "loses";
        case Kind::Accepted: return "accepted";
    }
    return "?";
}

struct ChainCase {
    const char* reading;
    const char* storedTail;
    Kind kind;
    const char* tail;  // checked unless the head does not match
};

TEST(ChainCheck, WorkedReadingsAndEdgeCases) {
    const ChainCase cases[] = {
        // The worked results, first word of a game.
        {"しりとり", "", Kind::Accepted, "り"},
        {"きしゃ", "", Kind::Accepted, "や"},
        {"きって", "", Kind::Accepted, "て"},
        {"がっこう", "", Kind::Accepted, "う"},
        {"けっ", "", Kind::Accepted, "つ"},
        {"こーひー", "", Kind::Accepted, "い"},
        {"しゃー", "", Kind::Accepted, "あ"},
        {"ぞー", "", Kind::Accepted, "お"},
        {"らーめん", "", Kind::Loses, "ん"},
        {"うんー", "", Kind::Loses, "ん"},
        {"か゛", "", Kind::Accepted, "か"},
        {"ー", "", Kind::Loses, "ん"},
        // Small last kana, whatever stands before it.
        {"ぎゃ", "", Kind::Accepted, "や"},
        {"あっ", "", Kind::Accepted, "つ"},
        {"くゎ", "", Kind::Accepted, "わ"},
        // The prolonged mark after a small kana or an odd row member.
        {"きゅー", "", Kind::Accepted, "う"},
        {"ゐー", "", Kind::Accepted, "い"},
        {"をー", "", Kind::Accepted, "お"},
        // ... and after kana that belong to no row.
        {"ゔー", "", Kind::Loses, "ん"},
        {"ーー", "", Kind::Loses, "ん"},
        // A run of marks looks past the whole run.
        {"ぱーー", "", Kind::Accepted, "あ"},
        // The voiced mark keeps the kana before it, small or not.
        {"きゃ゛", "", Kind::Accepted, "ゃ"},
        // Katakana matches no table: kept as it is, lost after a mark.
        {"カレー", "", Kind::Loses, "ん"},
        {"ラジオ", "", Kind::Accepted, "オ"},
        // From the second word on the head must equal the stored tail exactly.
        {"つくえ", "つ", Kind::Accepted, "え"},
        {"っぽ", "つ", Kind::HeadMismatch, ""},
        {"りんご", "り", Kind::Accepted, "ご"},
        {"りす", "し", Kind::HeadMismatch, ""},
        {"リス", "り", Kind::HeadMismatch, ""},
        // A one-character reading has nothing before its last kana.
        {"ゃ", "", Kind::Accepted, "や"},
        {"", "", Kind::HeadMismatch, ""},
        {"", "り", Kind::HeadMismatch, ""},
    };
    for (const auto& c : cases) {
        const ChainResult r = checkChain(c.reading, c.storedTail);
        EXPECT_EQ(kindName(c.kind), std::string(kindName(r.kind)))
            << "reading " << c.reading << " after tail '" << c.storedTail << "'";
        if (c.kind != Kind::HeadMismatch) {
            EXPECT_EQ(c.tail, r.tail) << "tail of " << c.reading;
        }
    }
}

TEST(GetWord, EachBranchOnItsOwn) {
    EXPECT_EQ("ゃ", KStringUtils::getWord("゛", "ゃ"));  // no mapping in the voiced branch
    EXPECT_EQ("", KStringUtils::getWord("゛", ""));
    EXPECT_EQ("ん", KStringUtils::getWord("ー", ""));
    EXPECT_EQ("ん", KStringUtils::getWord("ー", "ん"));
    EXPECT_EQ("う", KStringUtils::getWord("ー", "ぅ"));  // the small kana is made full first
    EXPECT_EQ("漢", KStringUtils::getWord("漢", "x"));
}

TEST(Replace, ReplacesEveryOccurrenceButNeverInsertedText) {
    EXPECT_EQ("きやきや", KStringUtils::replace("きゃきゃ", "ゃ", "や"));
    EXPECT_EQ("aa", KStringUtils::replace("a", "a", "aa"));
    EXPECT_EQ("xbxb", KStringUtils::replace("abab", "a", "x"));
    EXPECT_EQ("bb", KStringUtils::replace("abab", "a", ""));
    EXPECT_EQ("abc", KStringUtils::replace("abc", "", "x"));  // empty search text: nothing to do
}

TEST(GetScrapeing, TakesTheFirstCompleteElementWithoutMarkers) {
    const char* start = "<hatena:furigana>";
    const char* end = "</hatena:furigana>";
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"<item><hatena:furigana>ねこ</hatena:furigana></item>", "ねこ"},
        // A start marker whose end is on a later line does not count.
        {"<hatena:furigana>いぬ\n</hatena:furigana>\n<hatena:furigana>とり</hatena:furigana>", "とり"},
        // Several elements: the leftmost, and the shortest.
        {"<hatena:furigana>あ</hatena:furigana><hatena:furigana>い</hatena:furigana>", "あ"},
        {"<hatena:furigana></hatena:furigana>", ""},
        {"<rss>no reading here</rss>", ""},
        {"", ""},
        // A carriage return ends a line too; a start marker inside the reading is dropped.
        {"<hatena:furigana>a\r</hatena:furigana>", ""},
        {"<hatena:furigana>x<hatena:furigana>y</hatena:furigana>", "xy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, KStringUtils::getScrapeing(c.text, start, ".*?", end)) << "in: " << c.text;
    // Other patterns still go through the regular expression.
    EXPECT_EQ("42", KStringUtils::getScrapeing("id=42;", "id=", "[0-9]+", ";"));
}

// An answer as large as the HTTP client lets through, on one line, must not
// exhaust the stack.
TEST(GetScrapeing, CopesWithAOneMebibyteLine) {
    const std::string filler(1 << 20, 'x');
    const std::string body = "<hatena:furigana>" + filler + "</hatena:furigana>";
    EXPECT_EQ(filler, KStringUtils::getScrapeing(body, "<hatena:furigana>", ".*?", "</hatena:furigana>"));
    EXPECT_EQ("", KStringUtils::getScrapeing("<hatena:furigana>" + filler, "<hatena:furigana>", ".*?",
                                             "</hatena:furigana>"));
}

TEST(ConvertToValueVector, CutsByLeadByte) {
    struct Case {
        std::string text;
        std::vector<std::string> characters;
    } cases[] = {
        {"", {}},
        {"aし\xF0\x9F\x98\x80z", {"a", "し", "\xF0\x9F\x98\x80", "z"}},
        {"\xC3\xA9x", {"\xC3\xA9", "x"}},
        // A stray continuation byte leads a two-byte cut.
        {"\x80xy", {"\x80x", "y"}},
        // Cut short by the end: the bytes that remain.
        {"か\xE3\x81", {"か", "\xE3\x81"}},
        {"か\xE3", {"か", "\xE3"}},
        {"\xF0\x9F", {"\xF0\x9F"}},
    };
    for (const auto& c : cases) {
        const engine::ValueVector values = KStringUtils::convertToValueVector(c.text);
        std::vector<std::string> got;
        for (const auto& v : values) got.push_back(v.asString());
        EXPECT_EQ(c.characters, got) << "cutting " << c.characters.size() << "-character case";
    }
}

TEST(Split, ReadsPiecesLikeLines) {
    using L = std::list<std::string>;
    EXPECT_EQ((L{"a", "", "b"}), KStringUtils::split("a,,b,", ','));
    EXPECT_EQ((L{}), KStringUtils::split("", ','));
    EXPECT_EQ((L{"", "x"}), KStringUtils::split(",x", ','));

    L items{"kept"};
    const L copy = KStringUtils::split("p;q", ';', items);
    EXPECT_EQ((L{"kept", "p", "q"}), items);
    EXPECT_EQ(items, copy);
}

TEST(Titles, CountSuffixOnlyWhenPositive) {
    EXPECT_EQ("Hint + 3", KStringUtils::getItemTitle("Hint", 3));
    EXPECT_EQ("Hint", KStringUtils::getItemTitle("Hint", 0));
    EXPECT_EQ("Hint", KStringUtils::getItemTitle("Hint", -2));
    EXPECT_EQ("ステージ", KStringUtils::getStageTitleName(4, 7, "ステージ"));
}

}  // namespace
