/*
 * Plays the word dialog inside a running headless game and checks its error texts, its shake, what
 * it keeps between openings and how it blocks touches. SetUp() starts a game and looks up the
 * dialog and its panel once; the pointers hold as long as that scene does. Tests open the dialog
 * with the add-word button as a player would, or call it directly to reach one state, and move
 * time on with engine.pump() to look at chosen moments of an animation.
 */
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/InputDialog.h"

using namespace gametest;

namespace {

class InputDialogTest : public GameTest {
protected:
    void SetUp() override {
        // The application and dictionary have to be in place before a game can start.
        GameTest::SetUp();
        startGame();
        dialog = find<InputDialog>(running());
        // The dialog's first child is the part that shakes.
        panel = dialog->getChildren().front().get();
    }
    // Recognised by its pure red text, the first such label in tree order.
    engine::Label* errorLabel() {
        return find<engine::Label>(dialog, [](engine::Label* l) { return l->getTextColor() == engine::Color4(255, 0, 0, 255); });
    }
    engine::EditBox* editBox() { return find<engine::EditBox>(dialog); }
    void open() {
        pressAddWord();
        engine.pump(0.3);
    }
    InputDialog* dialog = nullptr;
    engine::Node* panel = nullptr;
};

TEST_F(InputDialogTest, EachErrorShowsItsTextAndShakesThePanel) {
    // The last row passes a number without a text: the label is emptied as for NONE, yet the panel
    // still shakes.
    const struct {
        int error;
        const char* key;  // null: the label is emptied
    } cases[] = {
        {NONE, nullptr},
        {NOT_EXIST, "INPUT_DIALOG_ERROR_TYPE_NOT_EXIST"},
        {DOUBLE, "INPUT_DIALOG_ERROR_TYPE_DOUBLE"},
        {BLANK, "INPUT_DIALOG_ERROR_TYPE_BLANK"},
        {NOT_INITIAL, "INPUT_DIALOG_ERROR_TYPE_NOT_INITIAL"},
        {TIMEOUT, "INPUT_DIALOG_ERROR_TYPE_TIMEOUT"},
        {9, nullptr},
    };
    open();
    // Taken after open() has let the opening animation run out, so it is the resting position.
    const float home = panel->getPositionX();
    for (const auto& c : cases) {
        dialog->showErrorMes(static_cast<InputDialogErrorType>(c.error));
        const std::string expected = c.key ? text(c.key) : "";
        // Without this, a key that lost its text would pass by comparing empty with empty.
        ASSERT_FALSE(c.key && expected.empty()) << c.key << " has no text";
        EXPECT_EQ(expected, errorLabel()->getText()) << "error " << c.error;
        // A single frame catches the shake in its first movement.
        engine.pump(1.0 / 60);
        if (c.error == NONE)
            EXPECT_EQ(home, panel->getPositionX()) << "no shake without an error";
        else
            EXPECT_LT(panel->getPositionX(), home) << "error " << c.error << " shakes to the left first";
        engine.pump(0.25);
        EXPECT_NEAR(home, panel->getPositionX(), 0.01f);
    }
    // Two errors in quick succession still leave the panel where it was.
    dialog->showErrorMes(BLANK);
    engine.pump(0.05);
    // The second shake starts while the first may still have the panel displaced; taking that
    // position as home would leave the panel shifted.
    dialog->showErrorMes(DOUBLE);
    engine.pump(0.4);
    EXPECT_NEAR(home, panel->getPositionX(), 0.01f);
}

TEST_F(InputDialogTest, TextHintAndErrorAcrossShows) {
    open();
    EXPECT_NE(nullptr, findText(text("INPUT_DETAIL_NON")));
    engine::Director::getInstance()->getTextInput()->commitText("ねこ");
    engine::Director::getInstance()->getTextInput()->pressKey(engine::TextInput::Key::Return);
    engine.pump(0.3);
    EXPECT_TRUE(dialog->isVisible()) << "the return key submits nothing";
    EXPECT_TRUE(sounds().empty());

    editBox()->setText("");
    tapNode(findButton(text("BTN_TITLE_ADD")));
    EXPECT_EQ(text("INPUT_DIALOG_ERROR_TYPE_BLANK"), errorLabel()->getText());
    // Typed only to be found again at the next opening; closing does not submit it.
    engine::Director::getInstance()->getTextInput()->commitText("ねこ");
    tapNode(findButton(text("BTN_TITLE_CLOSE")));
    EXPECT_FALSE(dialog->isVisible());

    // A first word again: the text and the last error stay.
    open();
    EXPECT_EQ("ねこ", editBox()->getText());
    EXPECT_EQ(text("INPUT_DIALOG_ERROR_TYPE_BLANK"), errorLabel()->getText());
    tapNode(findButton(text("BTN_TITLE_CLOSE")));

    // With a required kana the box starts empty and the hint names the kana.
    dialog->show("り");
    EXPECT_EQ("", editBox()->getText());
    EXPECT_EQ("A word that starts with “り”", find<engine::Label>(dialog, [](engine::Label* l) {
                  return l->getText().find("“り”") != std::string::npos;
              })->getText());
    EXPECT_TRUE(editBox()->isFocused());
}

TEST_F(InputDialogTest, TouchesBeneathTheDialogAreBlockedWhileItIsShown) {
    open();
    tapNode(findButtonImage("btn_game_finish.png"));
    // Found by type name, so this test needs no header of the cut-in.
    EXPECT_EQ(nullptr, find<engine::Node>(running(), [](engine::Node* n) {
                  return std::string(n->getTypeName()) == "ResultCutin";
              }));
    tapNode(findButton(text("BTN_TITLE_CLOSE")));
    // The same tap now works, which shows that the dialog had stopped it before and not a dead
    // button.
    tapNode(findButtonImage("btn_game_finish.png"));
    EXPECT_NE(nullptr, find<engine::Node>(running(), [](engine::Node* n) {
                  return std::string(n->getTypeName()) == "ResultCutin";
              })) << "closing the dialog ends its blocking";
}

}  // namespace
