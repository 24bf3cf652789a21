// Labels: sizes known as soon as the text is set, line breaking in a box,
// alignment, outline and the cached texture.
#include <gtest/gtest.h>

#include "DrawHelpers.h"
#include "engine/core/EngineContext.h"
#include "engine/platform/FontFace.h"
#include "engine/platform/FontRasterizer.h"
#include "engine/platform/sdl/SdlFontRasterizer.h"
#include "engine/text/FontCache.h"
#include "engine/text/Label.h"

using namespace drawtest;
using engine::Label;
using engine::Size;

namespace {

// Measures through a fresh label without a box, so a HeadlessEngine must be alive in the calling
// test.
float widthOf(const std::string& text, float fontSize) {
    return Label::create(text, kFont, fontSize)->getSize().width;
}

// Leftmost and rightmost columns with ink (any pixel not black) in screen rows y0..y1.
std::pair<int, int> inkColumns(const Frame& f, int height, int y0, int y1) {
    // Stays -1 for both ends when no pixel has ink, which callers test through first. Row y1
    // itself is not read, and the range is clipped to the frame, so y0 may be negative.
    int lo = -1, hi = -1;
    for (int x = 0; x < f.width; ++x)
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            if (!f.at(x, y).near(kBlack, 40)) {
                if (lo < 0) lo = x;
                hi = x;
                // One inked pixel settles the column; hi moves right with each inked column, while
                // lo keeps the first.
                break;
            }
    return {lo, hi};
}

}  // namespace

TEST(Label, SizeIsKnownAtOnce) {
    testsupport::HeadlessEngine engine(200, 100);
    Label* l = Label::create("solochain", kFont, 32);
    const Size one = l->getSize();
    EXPECT_GT(one.width, 0);
    EXPECT_GT(one.height, 0);
    l->setText("solochain solochain");
    // Two words and a space should be a little over twice as wide; 1.8 leaves room for rounding.
    EXPECT_GT(l->getSize().width, one.width * 1.8f) << "setText measures at once";
    l->setText("a\nb");
    EXPECT_EQ(l->getLines().size(), 2u);
    EXPECT_GT(l->getSize().height, one.height * 1.5f);
    l->setFontSize(64);
    // Two lines at double the font size come to about four times the first height, so 3 is a loose
    // lower bound.
    EXPECT_GT(l->getSize().height, one.height * 3.0f);

    Label* boxed = Label::create("x", kFont, 20, Size(150, 40));
    EXPECT_EQ(boxed->getSize(), Size(150, 40)) << "a box is the content size";

    Label* noFont = Label::create("text", "no-such-font.ttf", 32);
    EXPECT_EQ(noFont->getSize(), Size(0, 0));
    noFont->setPosition(100, 50);
    runScene({noFont});
    EXPECT_EQ(inkColumns(draw(), 100, 0, 100).first, -1) << "a missing font draws nothing";
}

TEST(Label, BreaksLinesToTheBox) {
    struct Case {
        std::string text;
        float width;
        // An empty joiner means breaks fall between characters and lose nothing; a space means
        // each break consumes one. Null skips the comparison, because mixed text may break either
        // way.
        const char* joiner;  // what lies between two lines in the text
    };
    const Case cases[] = {
        {"しりとりはたのしいあそびです。ことばをつなげよう", 160, ""},
        {"ことばを。。つなぐ", 100, ""},
        {"one two three four five", 120, " "},  // joined by spaces again: no word is cut
        {"abcdefghijklmnopqrstuvwxyz", 100, ""},
        {"日本語とEnglish words mixed", 140, nullptr},
    };
    testsupport::HeadlessEngine engine(200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = Label::create(c.text, kFont, 32, Size(c.width, 0));
        // Copied, so the loop works on one fixed set of lines.
        const auto lines = l->getLines();
        ASSERT_GT(lines.size(), 1u);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(widthOf(lines[i], 32), c.width) << "line " << i << " \"" << lines[i] << "\"";
            EXPECT_FALSE(lines[i].empty());
            // rfind with position 0 can match only at the start, so it returns 0 exactly when the
            // line begins with the mark.
            EXPECT_NE(lines[i].rfind("。", 0), 0u) << "a line may not begin with a closing mark";
            if (c.joiner) joined += (i ? c.joiner : "") + lines[i];
        }
        if (c.joiner) {
            EXPECT_EQ(joined, c.text);
        }
        // The label reports the width of its box, even when its longest line is narrower.
        EXPECT_EQ(l->getSize().width, c.width);
    }
}

TEST(Label, AlignsInsideItsBox) {
    // Box of 200 x 60 at the left of a 300-wide surface; text "ab" is far narrower.
    const struct {
        engine::TextHAlignment align;
        // The box spans columns 0 to 200, so centred ink must lie within 30 pixels of column 100,
        // and right-aligned ink within the last 60 columns.
        int minLeft, maxRight;  // where the ink may be
    } cases[] = {
        {engine::TextHAlignment::Left, 0, 60},
        {engine::TextHAlignment::Center, 70, 130},
        {engine::TextHAlignment::Right, 140, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        testsupport::HeadlessEngine engine(300, 100);
        Label* l = Label::create("ab", kFont, 32, Size(200, 60), c.align, engine::TextVAlignment::Center);
        l->setAnchorPoint(engine::Vec2(0, 0));
        // Scene y runs upwards: the box covers y 20 to 80 on a surface 100 high, which gives rows
        // 20 to 80 counted from the top as well.
        l->setPosition(0, 20);  // screen rows 20..80
        runScene({l});
        const auto [lo, hi] = inkColumns(draw(), 100, 0, 100);
        // Must stop here on failure: with no ink both ends are -1, and the check on the right edge
        // would pass for nothing.
        ASSERT_GE(lo, 0) << "the text is drawn";
        EXPECT_GE(lo, c.minLeft);
        EXPECT_LE(hi, c.maxRight);
    }
}

TEST(Label, DrawsOutlineUnderTextAndRedrawsWhenTextChanges) {
    testsupport::HeadlessEngine engine(300, 100);
    Label* l = Label::create("OK", kFont, 48);
    l->setTextColor(engine::Color4(255, 0, 0, 255));
    l->setOutline(engine::Color4(255, 255, 255, 255), 3);
    l->setPosition(150, 50);
    runScene({l});
    Frame f = draw();
    int red = 0, white = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x) {
            // Adds 1 for each match. Blended edge pixels fall outside the tolerance, so only
            // nearly pure fill or stroke is counted.
            red += f.at(x, y).near(kRed, 30);
            white += f.at(x, y).near(kWhite, 30);
        }
    EXPECT_GT(red, 50) << "the fill is drawn over the stroke";
    EXPECT_GT(white, 50) << "the stroke shows around the glyphs";

    const auto before = inkColumns(f, 100, 0, 100);
    l->setText("OK OK OK");
    l->setPosition(150, 50);
    const auto after = inkColumns(draw(), 100, 0, 100);
    // Three words with spaces span more than three times the first ink; a stale texture would
    // leave the span unchanged.
    EXPECT_GT(after.second - after.first, 2 * (before.second - before.first)) << "the cached texture was redrawn";
}

TEST(Label, TextTallerThanItsBoxSpillsAroundIt) {
    testsupport::HeadlessEngine engine(200, 300);
    // Three lines or more in a box one line high, centred on screen row 150.
    Label* l = Label::create("あいうえおかきくけこさしすせそ", kFont, 32, Size(180, 40),
                                    engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    l->setTextColor(engine::Color4(255, 255, 255, 255));
    l->setPosition(100, 150);
    // With fewer lines there might be no text outside the box, and the row checks below would mean
    // little.
    ASSERT_GE(l->getLines().size(), 3u);
    EXPECT_EQ(l->getSize(), Size(180, 40));
    runScene({l});
    const Frame f = draw();
    // The box is 40 high around row 150, so it covers rows 130 to 170. Both ranges read here lie
    // outside it, and ink in them can only come from lines that spill over.
    EXPECT_GE(inkColumns(f, 300, 60, 125).first, 0) << "the first line shows above the box";
    EXPECT_GE(inkColumns(f, 300, 175, 240).first, 0) << "the last line shows below the box";
}

TEST(Label, TextTallerThanAnyTextureShowsThePartAroundItsBox) {
    // Thousands of lines: the texture holds the rows that stand around the box.
    const std::string word(100000, 'w');
    const struct {
        engine::TextVAlignment align;
        int firstInkRow;  // screen row where the text must begin, or -1: above the screen
    } cases[] = {{engine::TextVAlignment::Center, -1}, {engine::TextVAlignment::Top, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        testsupport::HeadlessEngine engine(200, 400);
        Label* l = Label::create(word, kFont, 20, Size(180, 60), engine::TextHAlignment::Left, c.align);
        l->setTextColor(engine::Color4(255, 255, 255, 255));
        // The anchor is the top left corner, so y 300 on a surface 400 high puts the box on rows
        // 100 to 160.
        l->setAnchorPoint(engine::Vec2(0, 1));
        l->setPosition(10, 300);  // the box's top on screen row 100
        runScene({l});
        const Frame f = draw();
        auto inkIn = [&](int y0, int y1) { return inkColumns(f, 400, y0, y1).first >= 0; };
        EXPECT_TRUE(inkIn(100, 130)) << "the box's first rows";
        // These rows start 200 below the box's bottom: a texture cut to the box alone would leave
        // them black.
        EXPECT_TRUE(inkIn(360, 400)) << "down to the bottom of the screen";
        if (c.firstInkRow < 0) {
            EXPECT_TRUE(inkIn(0, 30)) << "centred text spills above the screen too";
        } else {
            // Stops two rows short of the box's top, so that a slight overhang of the glyphs
            // doesn't count.
            EXPECT_FALSE(inkIn(0, c.firstInkRow - 2)) << "nothing above the box";
        }
    }
}

TEST(Label, FitsItsTextIntoAWidthSmallerThenCut) {
    testsupport::HeadlessEngine engine(300, 100);
    // The ellipsis character U+2026 in UTF-8, three bytes long; the comparison of the line's end
    // below relies on that length.
    const std::string ellipsis = "\xE2\x80\xA6";
    // The width of one kana at the full font size, used as the unit for the fit width, so the
    // cases don't depend on the font's exact metrics.
    const float em = widthOf("あ", 32);
    const struct {
        const char* what;
        // The width offered is 8 kana at size 32. Five fit; twelve need about 32 * 8 / 12 = 21.3,
        // still above the minimum of 20; forty would need 6.4, so they are held at the minimum and
        // cut.
        int kana;      // characters of the word
        bool smaller;  // drawn below the font size
        bool cut;      // ends in an ellipsis
    } cases[] = {
        {"fits as it is", 5, false, false},
        {"fits when smaller", 12, true, false},
        {"cut at the smallest size", 40, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* const kana[] = {"し", "り", "と", "ら"};
        std::string word;
        for (int i = 0; i < c.kana; ++i) word += kana[i % 4];
        Label* l = Label::create(word, kFont, 32);
        const Size natural = l->getSize();
        l->setFitWidth(8 * em, 20);
        EXPECT_EQ(l->getText(), word) << "the text stays whole";
        EXPECT_EQ(l->getDisplayedText(), word) << "and so does the scene dump";
        EXPECT_LE(l->getSize().width, 8 * em);
        ASSERT_EQ(l->getLines().size(), 1u);
        const std::string& line = l->getLines()[0];
        // The length is tested first, since size() - 3 would wrap around on a shorter line.
        EXPECT_EQ(line.size() > ellipsis.size() && line.compare(line.size() - 3, 3, ellipsis) == 0, c.cut) << line;
        if (c.smaller) {
            EXPECT_LT(l->getDrawnFontSize(), 32);
            EXPECT_GE(l->getDrawnFontSize(), 20);
            EXPECT_LT(l->getSize().height, natural.height);
        } else {
            EXPECT_EQ(l->getDrawnFontSize(), 32);
            EXPECT_EQ(l->getSize(), natural) << "a text that fits looks as before";
        }
        if (c.smaller && !c.cut) {
            // One size larger must overflow, which shows that the text was not shrunk further than
            // needed. A cut text is left out, as its size is set by the minimum.
            EXPECT_GT(widthOf(word, l->getDrawnFontSize() + 1), 8 * em) << "drawn as large as fits";
        }
        l->setFitWidth(0, 0);
        EXPECT_EQ(l->getSize(), natural) << "no width: the text's own size again";
    }
}

// Bytes that are no text still take their place: what follows a NUL or a
// broken sequence is measured and drawn.
TEST(Label, TextAfterANulOrABrokenByteIsDrawn) {
    testsupport::HeadlessEngine engine(300, 100);
    const float whole = widthOf("abcd", 32);
    Label* l = Label::create("ab", kFont, 32);
    l->setTextColor(engine::Color4(255, 255, 255, 255));
    // Anchored at its left edge, the label grows only to the right when the text changes, so right
    // edges can be compared between frames.
    l->setAnchorPoint(engine::Vec2(0, 0.5f));
    l->setPosition(10, 50);
    runScene({l});
    const int plainRight = inkColumns(draw(), 100, 0, 100).second;
    // The explicit length 5 keeps the characters after the NUL. The second literal is split
    // because c and d are hex digits and would be read as part of the \x81 escape; its two bytes
    // begin a three-byte sequence that never ends.
    for (const std::string& odd : {std::string("ab\0cd", 5), std::string("ab\xE3\x81" "cd")}) {
        SCOPED_TRACE(odd.size());
        EXPECT_GT(widthOf(odd, 32), whole);
        l->setText(odd);
        // Had the text stopped at the odd byte, the ink would end near plainRight; it must reach
        // further by at least the width of "cd".
        EXPECT_GT(inkColumns(draw(), 100, 0, 100).second, plainRight + widthOf("cd", 32)) << "cd drawn after it";
    }
}
// Lines are fitted by measure(): the bitmap drawn must be exactly that wide
// (kerned pairs, ligatures, marks, glyphs the font lacks, odd bytes), and an
// outline adds its size on every side.
TEST(Label, WhatIsMeasuredIsWhatIsDrawn) {
    auto fonts = engine::makeSdlFontRasterizer();
    const std::string files[] = {kFont, std::string(SOLOCHAIN_BINARY_DIR) + "/assets/Font/mgenplus-2m-medium.ttf"};
    const std::string texts[] = {"AVATAR To Wa", "「鞄」は「ん」で終わってしまいました", "ffi fl", "a\u0301b",
                                 "\U0001F600x", "ab\xff", std::string("a\0b", 3), " jf "};
    for (const std::string& file : files) {
        for (int px : {18, 52}) {
            auto plain = fonts->openFace(file, px, 0);
            ASSERT_TRUE(plain) << file;
            for (int outline : {0, 2}) {
                // If the outlined face fails to open, the plain one is drawn instead, and the
                // width check fails because the added outline is missing.
                auto face = outline ? fonts->openFace(file, px, outline) : nullptr;
                engine::FontFace& drawn = face ? *face : *plain;
                for (const std::string& text : texts) {
                    SCOPED_TRACE(file + " " + std::to_string(px) + " px, outline " + std::to_string(outline) + ": " + text);
                    const engine::FontFace::Bitmap bitmap = drawn.rasterizeLine(text, engine::Color3(255, 255, 255));
                    // The outline is added on both sides: with 2 the bitmap is 4 pixels wider and
                    // 4 higher than the plain measure.
                    EXPECT_EQ(plain->measure(text) + 2 * outline, bitmap.width);
                    EXPECT_EQ(drawn.measure(text), bitmap.width);
                    EXPECT_EQ(plain->lineHeight() + 2 * outline, bitmap.height);
                }
            }
        }
    }
}

// Faces prepared in the background are the faces a first use would open,
// while the main thread measures with another one; what was never opened
// stays null, and a cache cleared while faces are opening waits for them.
TEST(FontCache, PreparedFacesOpenInTheBackgroundAsAtFirstUse) {
    testsupport::HeadlessEngine engine(64, 64);
    engine::FontCache& cache = engine.context().fonts();
    // A second rasterizer, apart from the cache, opens the same faces directly and gives the
    // results to compare with.
    auto reference = engine::makeSdlFontRasterizer();
    const std::string game = std::string(SOLOCHAIN_BINARY_DIR) + "/assets/Font/mgenplus-2m-medium.ttf";
    const std::string text = "「鞄」は AVATAR";
    // Size 30 is not among the prepared sizes, so this face is open already and stays separate
    // from those being opened.
    engine::FontFace* busy = cache.face(kFont, 30, 0);
    ASSERT_TRUE(busy);
    const int busyWidth = busy->measure(text);
    struct Case {
        std::string file;
        int px, outline;
    };
    std::vector<Case> cases;
    for (const std::string& file : {std::string(kFont), game})
        for (int px : {12, 24, 46})
            for (int outline : {0, 2}) cases.push_back({file, px, outline});
    for (const Case& c : cases) cache.prepare(c.file, c.px, c.outline);
    // Measures repeatedly right after the requests, while faces may still be opening, to show that
    // this doesn't disturb a face in use.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(busy->measure(text), busyWidth);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.px) + " px, outline " + std::to_string(c.outline));
        engine::FontFace* prepared = cache.face(c.file, c.px, c.outline);
        ASSERT_TRUE(prepared);
        EXPECT_EQ(cache.face(c.file, c.px, c.outline), prepared) << "kept";
        auto opened = reference->openFace(c.file, c.px, c.outline);
        EXPECT_EQ(prepared->measure(text), opened->measure(text));
        EXPECT_EQ(prepared->lineHeight(), opened->lineHeight());
        EXPECT_EQ(prepared->rasterizeLine(text, engine::Color3(0, 0, 0)).pixels,
                  opened->rasterizeLine(text, engine::Color3(0, 0, 0)).pixels);
    }

    const std::string missing = engine.dataDir().string() + "/none.ttf";
    cache.prepare(missing, 20, 0);
    EXPECT_EQ(cache.face(missing, 20, 0), nullptr);
    // Queues twenty sizes and clears at once, so the clear is likely to meet unfinished work. No
    // face pointer obtained earlier is used after it.
    for (int px = 10; px < 30; ++px) cache.prepare(game, px, 1);
    cache.clear();
    EXPECT_TRUE(cache.face(game, 10, 1)) << "opened again after the clear";
}
