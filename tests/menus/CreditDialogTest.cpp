/*
 * Plays the credit dialog with simulated touches in a launched game and judges it by the url,
 * sound and host events the engine records. SetUp brings each test to the same point: a title
 * scene past its reveal, the dialog open and grown, and an empty event log. From there the tests
 * send touch phases, run frames in between, and read the log or search the scene for the dialog.
 * Links answer to touch-down and the close button to release, so the tests often send the two
 * phases separately.
 */
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "TitleFixture.h"
#include "app/Encription.h"
#include "engine/files/Settings.h"
#include "menus/CreditDialog.h"

namespace {

using engine::Button;
using engine::Label;
using engine::Node;
using engine::Vec2;

// The credit dialog as the player meets it: opened from the title's credit
// button once the menu is up, and grown to full size.
class CreditDialog_ : public TitleFixture {
protected:
    void SetUp() override {
        launch();
        title = openTitle(2);
        // The row of buttons has no area until it grows after 2.5 s; an earlier tap would miss and
        // no dialog would open.
        at(3.0);
        creditButton = button(title, "btn_credit.png");
        ASSERT_NE(nullptr, creditButton);
        tap(creditButton->getPosition());
        dialog = childOfType<CreditDialog>(title);
        ASSERT_NE(nullptr, dialog);
        // The tap ends at frame 182, so going on to frame 210 gives the box 28 more frames to grow
        // from scale 0.
        at(3.5);
        content = dialog->getChildren().front().get();
        // Drops the sound and analytics event of the credit button itself, which would otherwise
        // count against the dialog.
        clearEvents();
    }
    // Finds a label by the text it shows in the current language, among the direct children of the
    // box only; null if there is none.
    Label* credit(const char* key) const { return labelShowing(content, LocalizedString(key, "")); }
    bool dialogOpen() const { return childOfType<CreditDialog>(title) != nullptr; }

    // Plain pointers into the scene. Once closed, the dialog is no longer a child of the title, so
    // dialogOpen() searches again instead of testing the stored pointer.
    TitleScene* title = nullptr;
    Button* creditButton = nullptr;
    CreditDialog* dialog = nullptr;
    Node* content = nullptr;
};

TEST_F(CreditDialog_, LinksOpenWhenTheFingerGoesDownAndTheDialogStays) {
    struct Case {
        const char* key;
        const char* address;  // nullptr: not a link
    } cases[] = {
        {"CREDIT_PROGRAM", settings::kMakerPage},
        {"CREDIT_VOICE", settings::kContributorSite},
        {"CREDIT_TITLE", nullptr},
        {"CREDIT_ILLUST", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Label* label = credit(c.key);
        ASSERT_NE(nullptr, label);
        // A link is underlined across its whole width, near its foot.
        const Node* line = nullptr;
        // The underline is looked for by type name among the label's own children; line stays null
        // when there is none.
        for (const auto& child : label->getChildren())
            if (std::string(child->getTypeName()) == "ColorLayer") line = child.get();
        // Underline and link go together: a plain label must not look like one that can be
        // pressed.
        EXPECT_EQ(c.address != nullptr, line != nullptr);
        if (line) {
            EXPECT_FLOAT_EQ(label->getSize().width, line->getSize().width);
            EXPECT_LT(line->getPositionY(), 0.3f * label->getSize().height);
            EXPECT_LE(line->getSize().height, 4);
        }
        clearEvents();
        down(centre(label));
        const std::vector<std::string> expected = c.address ? std::vector<std::string>{c.address}
                                                            : std::vector<std::string>{};
        // No frame has run since the touch, so the address must have been opened by the touch-down
        // itself.
        EXPECT_EQ(expected, urls()) << "on touch-down";
        EXPECT_EQ(c.address ? 150 : 255, label->getOpacity()) << "a link dims while the finger is down";
        step();
        move(Vec2(10, 10));  // dragged away and lifted elsewhere
        up(Vec2(10, 10));
        step();
        EXPECT_EQ(255, label->getOpacity());
        if (line) {
            EXPECT_EQ(255, line->getOpacity());
        }
        // Still the same list, so neither the drag nor the release opened the address a second
        // time.
        EXPECT_EQ(expected, urls());
        EXPECT_TRUE(dialogOpen());
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(0, hostCalls("sendEvent"));
    }
    // Any number of times.
    tap(centre(credit("CREDIT_PROGRAM")));
    tap(centre(credit("CREDIT_PROGRAM")));
    // The loop's last case cleared the log and opened nothing, so both addresses come from these
    // two taps.
    EXPECT_EQ(2u, urls().size());
}

TEST_F(CreditDialog_, LinkAreaIsExactlyTheLabelsBox) {
    Label* program = credit("CREDIT_PROGRAM");
    ASSERT_NE(nullptr, program);
    const engine::Size size = program->getSize();
    // The corners go through the label's world transform, so the points below hold wherever the
    // box places the label.
    const Vec2 low = program->toWorldPoint(Vec2(0, 0));
    const Vec2 high = program->toWorldPoint(Vec2(size.width, size.height));
    const float midX = (low.x + high.x) / 2, midY = (low.y + high.y) / 2;
    // Points lie 0.5 inside or 1.5 outside one edge, with the other coordinate at the middle, so
    // that a wrong result points to a single edge.
    struct Case {
        Vec2 point;
        bool opens;
    } cases[] = {
        {{low.x + 0.5f, midY}, true},  {{low.x - 1.5f, midY}, false},
        {{high.x - 0.5f, midY}, true}, {{high.x + 1.5f, midY}, false},
        {{midX, low.y + 0.5f}, true},  {{midX, low.y - 1.5f}, false},
        {{midX, high.y - 0.5f}, true}, {{midX, high.y + 1.5f}, false},
    };
    for (const auto& c : cases) {
        clearEvents();
        tap(c.point);
        EXPECT_EQ(c.opens ? 1u : 0u, urls().size()) << "at (" << c.point.x << ", " << c.point.y << ")";
    }
}

TEST_F(CreditDialog_, TouchesElsewhereReachNothingBeneath) {
    // Remembered because a tap that got through to the sound button would flip it.
    const bool music = app().getIsMusic();
    const std::vector<Vec2> points = {
        button(title, "btn_sound_on.png")->getPosition(),  // a title button, outside the box
        creditButton->getPosition(),
        Vec2(120, 568 - 100),  // inside the box, beside the close button
        Vec2(5, 5),
    };
    for (const Vec2& p : points) tap(p);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(urls().empty());
    EXPECT_EQ(music, app().getIsMusic());
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(title, runningTitle());
}

TEST_F(CreditDialog_, CloseButtonClosesOnReleaseOnIt) {
    Button* close = nullptr;
    // The cast picks the button out from among the other children of the box; the check of its
    // text below confirms that it is the close button.
    for (const auto& child : content->getChildren())
        if (auto* b = dynamic_cast<Button*>(child.get())) close = b;
    ASSERT_NE(nullptr, close);
    EXPECT_EQ(LocalizedString("BTN_TITLE_CLOSE", ""), close->getLabelText());

    down(centre(close));
    step();
    // Pressed on the button but lifted in the corner: this must neither close the dialog nor play
    // its sound.
    up(Vec2(5, 5));
    step();
    EXPECT_TRUE(dialogOpen()) << "released off the button";
    EXPECT_TRUE(sounds().empty());

    tap(centre(close));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(std::vector<std::string>{"se_close.mp3"}, sounds());
    EXPECT_EQ(0, hostCalls("sendEvent"));

    // The title answers again at once, and a new dialog pops in afresh.
    clearEvents();
    tap(creditButton->getPosition());
    EXPECT_EQ(std::vector<std::string>{"se_credit.mp3"}, sounds());
    // Looked up anew, since the stored pointer belongs to the dialog that was just closed.
    CreditDialog* again = childOfType<CreditDialog>(title);
    ASSERT_NE(nullptr, again);
    // Only one frame has run since the release that opened it, so the box must still be growing.
    EXPECT_LT(again->getChildren().front()->getScaleX(), 1.0f);
}

// Before its first frame the box is at scale 0 and so has no area: a touch
// anywhere must not count as a touch on a link.
TEST_F(CreditDialog_, NoLinkOpensBeforeTheBoxHasGrown) {
    Button* close = nullptr;
    for (const auto& child : content->getChildren())
        if (auto* b = dynamic_cast<Button*>(child.get())) close = b;
    ASSERT_NE(nullptr, close);
    // SetUp leaves a fully grown dialog; it has to go before a new one can be caught at scale 0.
    tap(centre(close));
    ASSERT_FALSE(dialogOpen());

    // Written out instead of using tap(), which runs a frame after the release and would let the
    // box start growing.
    down(creditButton->getPosition());
    step();
    up(creditButton->getPosition());  // the dialog opens here, at scale 0
    ASSERT_TRUE(dialogOpen());
    clearEvents();
    // Touch-down is enough to test, because that is the phase on which links open.
    down(Vec2(5, 5));
    EXPECT_TRUE(urls().empty());
    up(Vec2(5, 5));
    step();
}

}  // namespace
