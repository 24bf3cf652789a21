/*
 * Drives an EditBox by touches and by the Director's TextInput, which passes text and keys to the
 * box that has the focus. What comes out is recorded on two sides: the delegate's calls in a
 * Recorder and the keyboard's start and stop in a FakeHost, both as strings in order of arrival.
 * The labels inside the box show what the player would see, and the caret is checked on drawn
 * pixels. Both recorders belong to the fixture, so they are detached before they are destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine_draw/DrawHelpers.h"
#include "engine/core/Ref.h"
#include "engine/input/TextInput.h"
#include "engine/platform/TextInputHost.h"
#include "engine/text/Label.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/EditBoxDelegate.h"

using namespace engine;

namespace {

// Keeps each call as a string with its argument, so that one comparison covers which calls came,
// their order and their text.
struct Recorder : EditBoxDelegate {
    std::vector<std::string> calls;
    void onEditingBegan(EditBox*) override { calls.push_back("begin"); }
    void onEditingEnded(EditBox*) override { calls.push_back("end"); }
    void onTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed " + text); }
    void onReturn(EditBox*) override { calls.push_back("return"); }
};

// Takes the place of the platform's keyboard and clipboard; a test sets clipboard before it
// presses Paste.
struct FakeHost : TextInputHost {
    std::vector<std::string> calls;
    std::string clipboard;
    std::string clipboardText() override { return clipboard; }
    void start(int x, int y, int w, int h) override {
        calls.push_back("start " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
    }
    void stop() override { calls.push_back("stop"); }
};

class EditBoxTest : public WidgetFixture {
protected:
    EditBoxTest() {
        input()->setHost(&backend);
        // 300 x 50 around (320, 500): x 170..470, y 475..525 (window y down: 611..661).
        box = EditBox::create(Size(300, 50), "button.png");
        box->setFont(font(), 24);
        box->setPlaceholder("ことば");
        box->setDelegate(&recorder);
        held = box;  // so the destructor can reach it even after a test removed it
        box->setPosition(320, 500);
        scene->addChild(box);
        engine.frame();
    }
    ~EditBoxTest() override {
        // The TextInput belongs to the Director, not to this fixture, and must not keep a pointer
        // to a host that is about to be destroyed.
        input()->setHost(nullptr);
        // The box outlives the recorder (the engine tears the scene down
        // later) and may still commit pending romaji as it leaves.
        box->setDelegate(nullptr);
    }

    static TextInput* input() { return Director::getInstance()->getTextInput(); }
    // The label that shows the text (or the placeholder), and the mode mark's.
    Label* labelAnchoredAt(const Vec2& anchor) const {
        for (const auto& child : box->getChildren()) {
            auto* label = dynamic_cast<Label*>(child.get());
            if (label && label->getAnchorPoint() == anchor) return label;
        }
        return nullptr;
    }
    // The two labels are told apart by anchor alone: the text hangs from its left middle, the mode
    // mark from its right middle.
    Label* shown() const { return labelAnchoredAt(Vec2(0, 0.5f)); }
    Label* mark() const { return labelAnchoredAt(Vec2(1, 0.5f)); }

    FakeHost backend;
    Recorder recorder;
    EditBox* box = nullptr;
    Ref<EditBox> held;
};

TEST_F(EditBoxTest, TapOpensTheKeyboardAtTheBox) {
    engine.tap(320, 500);
    EXPECT_TRUE(box->isFocused());
    EXPECT_EQ(box, input()->getFocused());
    // The host gets window coordinates with y down. The box's top is at scene y 525 in a window
    // 1136 high, so it is passed as 611.
    EXPECT_EQ((std::vector<std::string>{"start 170 611 300 50"}), backend.calls);
    EXPECT_EQ((std::vector<std::string>{"begin"}), recorder.calls);

    box->endEditing();
    EXPECT_FALSE(box->isFocused());
    EXPECT_EQ(nullptr, input()->getFocused());
    EXPECT_EQ("stop", backend.calls.back());
    EXPECT_EQ("end", recorder.calls.back());

    input()->commitText("あ");  // nowhere to go
    EXPECT_EQ("", box->getText());
}

TEST_F(EditBoxTest, TakesCommittedTextCompositionAndBackspace) {
    box->beginEditing();
    recorder.calls.clear();

    input()->commitText("しり");
    // A composition is text still being formed. It is kept apart from the box's text, so clearing
    // it below leaves only what was committed.
    input()->setComposition("と");
    EXPECT_EQ("しり", box->getText());
    EXPECT_EQ("と", box->getComposition());
    input()->setComposition("");
    input()->typeCharacters("tori");
    EXPECT_EQ("しりとり", box->getText());

    // No kana is complete yet, so both letters wait in the composition. Backspace eats there
    // first: "ky", "k", then nothing, and only the third press takes り from the text.
    input()->typeCharacters("ky");
    EXPECT_EQ("ky", box->getComposition());
    input()->pressKey(TextInput::Key::Backspace);
    EXPECT_EQ("k", box->getComposition());
    input()->pressKey(TextInput::Key::Backspace);
    input()->pressKey(TextInput::Key::Backspace);
    EXPECT_EQ("", box->getComposition());
    EXPECT_EQ("しりと", box->getText()) << "one whole character removed";

    recorder.calls.clear();
    input()->pressKey(TextInput::Key::Return);
    EXPECT_EQ((std::vector<std::string>{"return"}), recorder.calls) << "return only notifies";
    EXPECT_EQ("しりと", box->getText());
    EXPECT_TRUE(box->isFocused());

    // One single-byte and one three-byte character, then a third deletion that finds the text
    // empty and must do nothing.
    box->setText("aい");
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_EQ("", box->getText());
}

TEST_F(EditBoxTest, PastesTheFirstLineWithoutControlCharactersOrBlankEnds) {
    box->beginEditing();
    const struct {
        const char* clipboard;
        const char* text;
    } cases[] = {
        {"りんご\nごりら", "りんご"},
        {"ら\tっ\x01ぱ\r\nx", "らっぱ"},
        {"りんご ", "りんご"},
        {"\u3000 りんご\u3000\t\u3000", "りんご"},
        {"\n\r\n  ごりら \nrest", "ごりら"},
        {"ら っ\u3000ぱ", "ら っ\u3000ぱ"},  // blanks inside are the word's own
        {" \u3000\n", ""},
        {"\xE3\x80", "\xE3\x80"},  // a cut character is not a blank
    };
    // Blank lines at the start are skipped, so "\n\r\n  ごりら \nrest" gives ごりら. Control characters
    // within the line are dropped, and the ideographic space U+3000 is trimmed from the ends like
    // an ordinary one.
    for (const auto& c : cases) {
        // Pasting adds to the text, so the previous case has to be cleared away.
        box->setText("");
        backend.clipboard = c.clipboard;
        input()->pressKey(TextInput::Key::Paste);
        EXPECT_EQ(c.text, box->getText()) << "clipboard: " << c.clipboard;
    }

    box->setText("");
    input()->commitText(" りんご\u3000");
    EXPECT_EQ(" りんご\u3000", box->getText()) << "typed text is taken as typed";
}

TEST_F(EditBoxTest, CaretBlinksAfterTheTextOnTheClock) {
    // Screenshot rows of the box (y down): 611..661; columns 170..470.
    auto boxPixels = [] {
        const drawtest::Frame f = drawtest::draw();
        std::vector<drawtest::Rgba> px;
        // Row by row, 300 pixels to a row; diff relies on this order to turn an index back into a
        // position.
        for (int y = 611; y < 661; ++y)
            for (int x = 170; x < 470; ++x) px.push_back(f.at(x, y));
        return px;
    };
    // Where two pictures of the box differ: columns [x0, x1), rows [y0, y1).
    struct Diff {
        // Starts inside out, so the first differing pixel sets all four bounds, and x1 stays -1
        // when there is none.
        int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
        bool any() const { return x1 >= 0; }
    };
    auto diff = [](const std::vector<drawtest::Rgba>& a, const std::vector<drawtest::Rgba>& b) {
        Diff d;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].near(b[i], 0)) continue;
            // Index 305, for example, is column 175 of row 612.
            const int x = 170 + static_cast<int>(i % 300), y = 611 + static_cast<int>(i / 300);
            d.x0 = std::min(d.x0, x), d.x1 = std::max(d.x1, x + 1), d.y0 = std::min(d.y0, y), d.y1 = std::max(d.y1, y + 1);
        }
        return d;
    };
    // The label's position is relative to the box, whose left edge is at column 170. Worked out
    // anew at each call, because the text grows during the test.
    auto textEnd = [&] { return 170 + shown()->getPositionX() + shown()->getSize().width; };

    const auto unfocused = boxPixels();
    engine.pump(1.3);
    EXPECT_FALSE(diff(unfocused, boxPixels()).any()) << "no caret without the focus";

    box->beginEditing();
    input()->commitText("しりとり");
    ASSERT_TRUE(box->isCaretShown()) << "shown at once after a change";
    const auto on = boxPixels();
    // Nothing but the caret changes over this time, so the difference between the two pictures is
    // the caret itself.
    engine.pump(EditBox::kCaretBlink);
    EXPECT_FALSE(box->isCaretShown());
    const auto off = boxPixels();
    const Diff caret = diff(on, off);
    ASSERT_TRUE(caret.any()) << "the caret's pixels change over a blink";
    EXPECT_LE(caret.x1 - caret.x0, 4) << "a thin bar";
    EXPECT_GE(caret.x0, textEnd() - 1) << "after the text";
    EXPECT_LE(caret.x0, textEnd() + 2);
    EXPECT_GE(caret.y1 - caret.y0, 20) << "about the text's height at font size 24";
    EXPECT_LE(caret.y1 - caret.y0, 30);
    engine.pump(EditBox::kCaretBlink);
    EXPECT_FALSE(diff(on, boxPixels()).any()) << "and back";

    // After the composition, and shown at once again while blinking off.
    engine.pump(EditBox::kCaretBlink);
    // The caret has to be off here, or the keystroke below could not show that typing brings it
    // back at once.
    ASSERT_FALSE(box->isCaretShown());
    input()->typeCharacters("k");
    EXPECT_TRUE(box->isCaretShown());
    const auto composing = boxPixels();
    engine.pump(EditBox::kCaretBlink);
    const Diff moved = diff(composing, boxPixels());
    ASSERT_TRUE(moved.any());
    EXPECT_GE(moved.x0, textEnd() - 1) << "after the composition";
    // The whole new caret lies to the right of the old one, because the pending "k" made the text
    // wider.
    EXPECT_GT(moved.x0, caret.x1);

    box->endEditing();
    EXPECT_FALSE(box->isCaretShown());
}

TEST_F(EditBoxTest, PlaceholderShowsGreyedOnlyWhileEmpty) {
    ASSERT_NE(nullptr, shown());
    EXPECT_EQ("ことば", shown()->getText());
    EXPECT_EQ(Color4(160, 160, 160, 255), shown()->getTextColor());

    box->beginEditing();
    input()->typeCharacters("k");  // a composition alone hides it too
    EXPECT_EQ("k", shown()->getText());
    EXPECT_EQ(Color4(0, 0, 0, 255), shown()->getTextColor());
    // Empties the composition; with no committed text either, the placeholder returns.
    input()->pressKey(TextInput::Key::Backspace);
    EXPECT_EQ("ことば", shown()->getText());
}

TEST_F(EditBoxTest, LongTextKeepsItsEndInViewBesideTheMark) {
    box->beginEditing();
    const std::string word = "じゅげむじゅげむごこうのすりきれかいじゃりすいぎょのすいぎょうまつ";
    // The committed text is kept between the rounds: the first shows the word once, the second
    // shows it twice followed by the pending "ky".
    for (const std::string composition : {"", "ky"}) {
        input()->commitText(word);
        input()->typeCharacters(composition);
        const std::string full = box->getText() + composition;
        const std::string shownText = shown()->getText();
        ASSERT_LT(shownText.size(), full.size()) << "the start is cut off";
        // Compares the tail of the full text, byte for byte, with what the label shows, so the
        // text may be cut only at its start.
        EXPECT_EQ(full.substr(full.size() - shownText.size()), shownText) << "the end is shown";
        ASSERT_NE(nullptr, mark());
        const float textRight = shown()->getPositionX() + shown()->getSize().width;
        // The mark is anchored at its right edge, so its width is subtracted; the text is anchored
        // at its left, so its width was added.
        const float markLeft = mark()->getPositionX() - mark()->getSize().width;
        EXPECT_GE(shown()->getPositionX(), 0);
        EXPECT_LE(textRight + 2, markLeft) << "the text and its caret end before the mode mark";
        // At font size 24 a full-width character takes about 24, so a gap under 30 has room for
        // hardly one more.
        EXPECT_GT(textRight, markLeft - 30) << "and use the room there is";
        // Drops the pending letters, which would otherwise end up in the text compared at the end.
        input()->setComposition("");
    }
    EXPECT_EQ(word + word, box->getText());
}

TEST_F(EditBoxTest, RomajiModeMarkAndToggle) {
    box->beginEditing();
    auto markShown = [&](const std::string& mark) {
        for (const auto& child : box->getChildren())
            if (child->getDisplayedText() == mark) return true;
        return false;
    };
    EXPECT_TRUE(markShown("あ"));
    // "ka" becomes か at once, but "n" has to wait, since it could still begin な. Switching romaji
    // off settles it as ん.
    input()->typeCharacters("kan");
    input()->pressKey(TextInput::Key::ToggleRomaji);
    EXPECT_TRUE(markShown("A"));
    EXPECT_EQ("かん", box->getText()) << "pending romaji is committed when switching off";
    // With romaji off, the letters go into the text as they are.
    input()->typeCharacters("ka");
    EXPECT_EQ("かんka", box->getText());
    input()->pressKey(TextInput::Key::ToggleRomaji);
    EXPECT_TRUE(input()->isRomajiEnabled());
}

TEST_F(EditBoxTest, PendingRomajiIsCommittedOnATouchAndOnClosing) {
    box->beginEditing();
    // Read as ra, a, me and a waiting n.
    input()->typeCharacters("raamen");
    EXPECT_EQ("らあめ", box->getText());
    EXPECT_EQ("n", box->getComposition());
    // A tap elsewhere (say on the add button) finds the word complete.
    down(20, 20);
    // Checked before the finger lifts: the touch's beginning alone must commit the word.
    EXPECT_EQ("らあめん", box->getText());
    EXPECT_EQ("", box->getComposition());
    up(20, 20);

    // Unlike a lone "n", "sh" is no kana by itself, so closing commits the plain letters.
    input()->typeCharacters("sh");
    box->endEditing();
    EXPECT_EQ("らあめんsh", box->getText());
}

TEST_F(EditBoxTest, LeavingTheSceneDropsTheFocus) {
    box->beginEditing();
    // The held reference keeps the box alive after its parent lets go, so the fixture's destructor
    // can still use the pointer.
    box->removeFromParent();
    EXPECT_EQ(nullptr, input()->getFocused());
    EXPECT_EQ("stop", backend.calls.back());
    engine.frame();
    input()->typeCharacters("ka");  // must not reach the removed box
}

}  // namespace
