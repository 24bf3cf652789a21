// The shared line fitting over a made-up font and made-up breaks: it must
// pick exactly the lines that measuring every candidate would pick, and
// measure each character only a few times however long the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FontFace.h"
#include "engine/platform/LineBreakFinder.h"
#include "text/LineFitter.h"

namespace {

// Letters a-z, one byte each. Advances differ per letter; measuring a line
// adds kerning between some pairs and the overhang of the last glyph, so the
// running sum of advances is only an estimate, as with a real font.
class FakeFace : public engine::FontFace {
public:
    static int advance(char c) { return c == ' ' ? 6 : c >= 'a' && c <= 'z' ? 8 + (c - 'a') % 5 : 10; }
    int lineHeight() const override { return 12; }
    int lineSkip() const override { return 14; }
    int measure(std::string_view text) override {
        measuredBytes += text.size();
        int w = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            w += advance(text[i]);
            if (i && (text[i - 1] + text[i]) % 3 == 0) w -= 2;  // a kerned pair
        }
        return text.empty() ? 0 : w + 3;
    }
    void appendAdvances(std::string_view text, std::vector<int>& out) override {
        for (char c : text) out.push_back(advance(c));
    }
    Bitmap rasterizeLine(std::string_view, const engine::Color3&) override { return {}; }
    size_t measuredBytes = 0;
};

// Breaks after spaces; and, inside words, after every vowel, of which those
// after 'a' and 'o' count as between phrases.
class FakeBreaks : public engine::LineBreakFinder {
public:
    void find(std::string_view text, std::vector<Break>& out) override {
        out.clear();
        for (size_t i = 1; i < text.size(); ++i) {
            const char before = text[i - 1];
            if (text[i] == ' ') continue;
            if (before == ' ' || before == 'a' || before == 'o') out.push_back({i, true});
            else if (before == 'e' || before == 'i' || before == 'u') out.push_back({i, false});
        }
    }
};

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The same choice made the slow, obvious way: measure every candidate.
std::vector<std::string> referenceLines(FakeFace& face, FakeBreaks& finder, const std::string& text, int maxWidth) {
    std::vector<engine::LineBreakFinder::Break> found;
    finder.find(text, found);
    std::vector<size_t> phrases, rules, chars;
    for (const auto& b : found) {
        rules.push_back(b.offset);
        if (b.betweenPhrases) phrases.push_back(b.offset);
    }
    for (size_t i = 1; i <= text.size(); ++i) chars.push_back(i);
    phrases.push_back(text.size());
    rules.push_back(text.size());
    auto farthest = [&](const std::vector<size_t>& cands, size_t s, size_t limit) {
        size_t best = 0;
        for (size_t c : cands)
            if (c > s && c <= limit && face.measure(trimRight(text.substr(s, c - s))) <= maxWidth) best = c;
        return best;
    };
    auto next = [](const std::vector<size_t>& cands, size_t s) { return *std::upper_bound(cands.begin(), cands.end(), s); };
    std::vector<std::string> lines;
    size_t s = 0;
    do {
        size_t e = farthest(phrases, s, text.size());
        if (!e) e = farthest(rules, s, next(phrases, s));
        if (!e) e = farthest(chars, s, next(rules, s));
        if (!e) e = s + 1;
        lines.push_back(trimRight(text.substr(s, e - s)));
        s = e;
    } while (s < text.size());
    return lines;
}

}  // namespace

TEST(LineFitter, PicksTheLinesThatMeasuringEveryCandidatePicks) {
    std::mt19937 random(7);
    FakeFace face;
    FakeBreaks finder;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz     ";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int length = 1 + static_cast<int>(random() % 120);
        // Some texts are one long word, to reach the cut between characters.
        const bool oneWord = round % 5 == 0;
        for (int i = 0; i < length; ++i) text += oneWord ? "bcdfg"[random() % 5] : letters[random() % letters.size()];
        const int maxWidth = 5 + static_cast<int>(random() % 150);
        SCOPED_TRACE("text \"" + text + "\" width " + std::to_string(maxWidth));
        std::vector<std::string> lines;
        engine::text::fitLines(face, finder, text, maxWidth, lines);
        EXPECT_EQ(lines, referenceLines(face, finder, text, maxWidth));
    }
}

TEST(LineFitter, MeasuresLongTextInLinearTime) {
    const size_t n = 100000;
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"one word", std::string(n, 'b')},
        {"words", [&] {
             std::string t;
             while (t.size() < n) t += "lorem ipsum dolor sit amet ";
             return t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeFace face;
        FakeBreaks finder;
        std::vector<std::string> lines;
        engine::text::fitLines(face, finder, c.text, 200, lines);
        EXPECT_GT(lines.size(), c.text.size() / 30);
        EXPECT_LT(face.measuredBytes, 12 * c.text.size()) << "each character is measured a few times, not once per line";
    }
}

TEST(LineFitter, EllipsizesToTheWidth) {
    FakeFace face;
    EXPECT_EQ(engine::text::ellipsize(face, "abc", 100), "abc") << "what fits stays whole";
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string cut = engine::text::ellipsize(face, std::string(5000, 'b'), 100);
    ASSERT_GT(cut.size(), ellipsis.size());
    EXPECT_EQ(cut.substr(cut.size() - 3), ellipsis);
    EXPECT_LE(face.measure(cut), 100);
    EXPECT_GT(face.measure(cut.substr(0, cut.size() - 3) + "b" + ellipsis), 100) << "as much as fits is kept";
    EXPECT_EQ(engine::text::ellipsize(face, "bbbbbbbbbbbb", 1), ellipsis) << "at least the ellipsis";
}
