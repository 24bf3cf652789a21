// Japanese line breaking: where ICU lets a line break, and what labels make
// of it at every width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawHelpers.h"
#include "engine/platform/LineBreakFinder.h"
#include "engine/platform/icu/IcuLineBreakFinder.h"
#include "engine/text/Label.h"

using engine::Label;
using engine::Size;

namespace {

// Characters no line may begin with, and one no line may end with.
const std::vector<std::string> kNoLineStart = {"っ", "ゃ", "ょ", "ッ", "ー", "・", "〜", "。", "、", "」", "』", "）", "！", "？"};
const std::string kNoLineEnd = "「";

// For an s shorter than head, compare sees just the bytes there are and reports a difference, so
// the answer is false.
bool startsWith(const std::string& s, const std::string& head) { return s.compare(0, head.size(), head) == 0; }
// The size check comes first because the subtraction would wrap for a shorter s, and compare
// throws when its start lies past the end.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

const char* const kTexts[] = {
    "ちょっとまってください、きゃっきゃとはしゃぐこどもたち",
    "コーヒー・ティー〜ジュースをのみました。ミルクティー",
    "しりとりはたのしい。「ん」でおわるとまけです。「つぎ」のことば",
    "「鞄」は「ん」で終わってしまいました",
    "小さい「ゃ」「っ」などは大きい文字として数えます。「きしゃ」の次は「や」から。",
};

}  // namespace

TEST(LineBreak, IcuNeverBreaksBeforeClosingMarksOrSmallKanaNorAfterOpeningOnes) {
    auto finder = engine::makeIcuLineBreakFinder();
    std::vector<engine::LineBreakFinder::Break> breaks;
    for (const std::string text : kTexts) {
        SCOPED_TRACE(text);
        finder->find(text, breaks);
        // Without this an empty result would pass, as the loop below would have nothing to check.
        ASSERT_FALSE(breaks.empty());
        // Starting at 0 with a strict comparison also rejects a break at offset 0, which would
        // make an empty first line.
        size_t last = 0;
        for (const auto& b : breaks) {
            ASSERT_GT(b.offset, last) << "ascending, inside the text";
            ASSERT_LT(b.offset, text.size());
            last = b.offset;
            // Offsets count bytes, not characters. Each kana here takes three, so a break inside
            // one would also split its UTF-8 sequence.
            const std::string after = text.substr(b.offset), before = text.substr(0, b.offset);
            for (const auto& mark : kNoLineStart) EXPECT_FALSE(startsWith(after, mark)) << "a line would begin with " << mark;
            EXPECT_FALSE(endsWith(before, kNoLineEnd)) << "a line would end with " << kNoLineEnd;
        }
    }
    // The vector still holds the breaks of the last text, so this also checks that find empties
    // it.
    finder->find("", breaks);
    EXPECT_TRUE(breaks.empty());
    // The two bytes of the cut-off character sit at 4 and 5 and the space after them at 6. The
    // expected breaks, 4 and 7, therefore follow the two spaces and count the broken bytes as they
    // stand.
    finder->find("abc \xE3\x81 def\xFF", breaks);  // broken UTF-8 is fine too
    ASSERT_EQ(breaks.size(), 2u);
    EXPECT_EQ(breaks[0].offset, 4u);
    EXPECT_EQ(breaks[1].offset, 7u);
}

TEST(LineBreak, LabelLinesKeepTheRulesAtEveryWidth) {
    testsupport::HeadlessEngine engine(200, 100);
    const float em = Label::create("あ", drawtest::kFont, 24)->getSize().width;
    for (const std::string text : kTexts) {
        // From four characters a line (a quoted small kana must fit) to the whole text.
        for (float width = 4 * em; width <= 30 * em; width += em / 3) {
            SCOPED_TRACE(text + " in " + std::to_string(width));
            Label* l = Label::create(text, drawtest::kFont, 24, Size(width, 0));
            std::string joined;
            for (const std::string& line : l->getLines()) {
                joined += line;
                // A label created without a size gives the line's natural width, independent of
                // the wrapping under test.
                EXPECT_LE(Label::create(line, drawtest::kFont, 24)->getSize().width, width);
                for (const auto& mark : kNoLineStart) EXPECT_FALSE(startsWith(line, mark)) << "\"" << line << "\"";
                EXPECT_FALSE(endsWith(line, kNoLineEnd)) << "\"" << line << "\"";
            }
            // Wrapping may only split the text: a character lost, repeated or added at a break
            // would show here.
            EXPECT_EQ(joined, text);
        }
    }
}

TEST(LineBreak, TheResultMessageBreaksBetweenWords) {
    // As the result cut-in shows it on the 640-wide screen.
    testsupport::HeadlessEngine engine(640, 1136);
    Label* message = Label::create("「鞄」は「ん」で終わってしまいました", drawtest::kFont, 38, Size(544, 120),
                                   engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    // At roughly 38 pixels a character, 544 holds 14, yet the first line stops after 12. The next
    // two would split しまいました, so the nearer break between phrases has to win over the farthest one
    // that fits.
    EXPECT_EQ(message->getLines(), (std::vector<std::string>{"「鞄」は「ん」で終わって", "しまいました"}));
}
