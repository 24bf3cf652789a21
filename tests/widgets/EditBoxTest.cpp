#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/TextInput.h"
#include "engine/platform/TextInputHost.h"
#include "engine/text/Label.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/EditBoxDelegate.h"

using namespace engine;

namespace {

struct Recorder : EditBoxDelegate {
    std::vector<std::string> calls;
    void onEditingBegan(EditBox*) override { calls.push_back("begin"); }
    void onEditingEnded(EditBox*) override { calls.push_back("end"); }
    void onTextChanged(EditBox*, const std::string& text) override { calls.push_back("changed " + text); }
    void onReturn(EditBox*) override { calls.push_back("return"); }
};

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
        box->retain();  // so the destructor can reach it even after a test removed it
        box->setPosition(320, 500);
        scene->addChild(box);
        engine.frame();
    }
    ~EditBoxTest() override {
        input()->setHost(nullptr);
        // The box outlives the recorder (the engine tears the scene down
        // later) and may still commit pending romaji as it leaves.
        box->setDelegate(nullptr);
        box->release();
    }

    static TextInput* input() { return Director::getInstance()->getTextInput(); }
    // The label that shows the text (or the placeholder).
    Label* shown() const {
        for (Node* child : box->getChildren()) {
            auto* label = dynamic_cast<Label*>(child);
            if (label && label->getAnchorPoint() == Vec2(0, 0.5f)) return label;
        }
        return nullptr;
    }

    FakeHost backend;
    Recorder recorder;
    EditBox* box = nullptr;
};

TEST_F(EditBoxTest, TapOpensTheKeyboardAtTheBox) {
    engine.tap(320, 500);
    EXPECT_TRUE(box->isFocused());
    EXPECT_EQ(box, input()->getFocused());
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
    input()->setComposition("と");
    EXPECT_EQ("しり", box->getText());
    EXPECT_EQ("と", box->getComposition());
    input()->setComposition("");
    input()->typeCharacters("tori");
    EXPECT_EQ("しりとり", box->getText());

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

    box->setText("aい");
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_EQ("", box->getText());
}

TEST_F(EditBoxTest, PastesTheFirstLineWithoutControlCharacters) {
    box->beginEditing();
    const struct {
        const char* clipboard;
        const char* text;
    } cases[] = {
        {"りんご\nごりら", "りんご"},
        {"ら\tっ\x01ぱ\r\nx", "らっぱ"},
        {"\nrest", ""},
    };
    for (const auto& c : cases) {
        box->setText("");
        backend.clipboard = c.clipboard;
        input()->pressKey(TextInput::Key::Paste);
        EXPECT_EQ(c.text, box->getText()) << "clipboard: " << c.clipboard;
    }
}

TEST_F(EditBoxTest, PlaceholderShowsGreyedOnlyWhileEmpty) {
    ASSERT_NE(nullptr, shown());
    EXPECT_EQ("ことば", shown()->getString());
    EXPECT_EQ(Color4(160, 160, 160, 255), shown()->getTextColor());

    box->beginEditing();
    input()->typeCharacters("k");  // a composition alone hides it too
    EXPECT_EQ("k", shown()->getString());
    EXPECT_EQ(Color4(0, 0, 0, 255), shown()->getTextColor());
    input()->pressKey(TextInput::Key::Backspace);
    EXPECT_EQ("ことば", shown()->getString());
}

TEST_F(EditBoxTest, LongTextKeepsItsEndInView) {
    box->beginEditing();
    const std::string word = "じゅげむじゅげむごこうのすりきれかいじゃりすいぎょのすいぎょうまつ";
    input()->commitText(word);
    input()->typeCharacters("ky");
    const std::string full = word + "ky";
    const std::string shownText = shown()->getString();
    ASSERT_LT(shownText.size(), full.size()) << "the start is cut off";
    EXPECT_EQ(full.substr(full.size() - shownText.size()), shownText) << "the end is shown";
    EXPECT_LE(shown()->getContentSize().width, 300);
    EXPECT_EQ(word, box->getText());
}

TEST_F(EditBoxTest, RomajiModeMarkAndToggle) {
    box->beginEditing();
    auto markShown = [&](const std::string& mark) {
        for (Node* child : box->getChildren())
            if (child->getDisplayedText() == mark) return true;
        return false;
    };
    EXPECT_TRUE(markShown("あ"));
    input()->typeCharacters("kan");
    input()->pressKey(TextInput::Key::ToggleRomaji);
    EXPECT_TRUE(markShown("A"));
    EXPECT_EQ("かん", box->getText()) << "pending romaji is committed when switching off";
    input()->typeCharacters("ka");
    EXPECT_EQ("かんka", box->getText());
    input()->pressKey(TextInput::Key::ToggleRomaji);
    EXPECT_TRUE(input()->isRomajiEnabled());
}

TEST_F(EditBoxTest, PendingRomajiIsCommittedOnATouchAndOnClosing) {
    box->beginEditing();
    input()->typeCharacters("raamen");
    EXPECT_EQ("らあめ", box->getText());
    EXPECT_EQ("n", box->getComposition());
    // A tap elsewhere (say on the add button) finds the word complete.
    down(20, 20);
    EXPECT_EQ("らあめん", box->getText());
    EXPECT_EQ("", box->getComposition());
    up(20, 20);

    input()->typeCharacters("sh");
    box->endEditing();
    EXPECT_EQ("らあめんsh", box->getText());
}

TEST_F(EditBoxTest, LeavingTheSceneDropsTheFocus) {
    box->beginEditing();
    box->removeFromParent();
    EXPECT_EQ(nullptr, input()->getFocused());
    EXPECT_EQ("stop", backend.calls.back());
    engine.frame();
    input()->typeCharacters("ka");  // must not reach the removed box
}

}  // namespace
