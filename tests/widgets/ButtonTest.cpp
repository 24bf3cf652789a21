/*
 * Sends touches at fixed points through the engine and compares the ButtonEvents that the button's
 * handler recorded with the expected list. A second listener behind the button counts the touches
 * that get past it, which tells a touch the button ignored from one it swallowed. The cases cover
 * release, cancelling, states that cannot be hit, resizing, and a handler that removes its own
 * button.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "WidgetFixture.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/widgets/Button.h"

using namespace engine;

namespace {

class ButtonTest : public WidgetFixture {
protected:
    ButtonTest() {
        holder = Node::create();
        scene->addChild(holder);
        // button.png is 60 x 30: the button covers x 70..130, y 85..115.
        button = Button::create("button.png");
        button->setPosition(100, 100);
        button->setTouchHandler([this](Button*, ButtonEvent e) { events.push_back(e); });
        holder->addChild(button);
        // Behind everything: counts the touches that no one swallowed.
        auto behind = TouchListener::create();
        // Returning false leaves the touch unclaimed: this listener only counts.
        behind->onBegan = [this](Touch*, TouchEvent*) { ++reachedBehind; return false; };
        touches()->addListenerAtPriority(behind, 1);
        engine.frame();
    }

    // The button draws its picture in a child node, found here by image name. The result is null
    // once the button has been given another image.
    Node* image() const {
        for (const auto& child : button->getChildren())
            if (child->getImageName() == "button.png") return child.get();
        return nullptr;
    }

    Node* holder = nullptr;
    Button* button = nullptr;
    std::vector<ButtonEvent> events;
    int reachedBehind = 0;
};

TEST_F(ButtonTest, ReleaseOnTheButtonEndsAndElsewhereCancels) {
    EXPECT_EQ(Size(60, 30), button->getSize());
    button->setColor(Color3(200, 100, 50));

    down(100, 100);
    EXPECT_TRUE(button->isPressed());
    ASSERT_NE(nullptr, image());
    // Each channel is 0.8 of the tint: 200, 100, 50 becomes 160, 80, 40.
    EXPECT_EQ(Color3(160, 80, 40), image()->getColor()) << "pressed look: the tint, darker";
    // Not where the touch began, but still within x 70..130 and y 85..115, so it counts as a
    // release on the button.
    up(128, 112);
    EXPECT_EQ((std::vector<ButtonEvent>{ButtonEvent::Began, ButtonEvent::Ended}), events);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(Color3(200, 100, 50), image()->getColor());

    events.clear();
    down(100, 100);
    move(300, 300);
    up(300, 300);
    EXPECT_EQ((std::vector<ButtonEvent>{ButtonEvent::Began, ButtonEvent::Moved, ButtonEvent::Cancelled}), events);
    EXPECT_EQ(0, reachedBehind) << "a touch begun on the button is the button's";
}

TEST_F(ButtonTest, CannotBeHitWhenHiddenCollapsedOrDisabled) {
    const struct {
        const char* what;
        std::function<void()> apply, undo;
    } cases[] = {
        {"hidden ancestor", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
        {"hidden button", [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"ancestor at scale 0", [&] { holder->setScale(0); }, [&] { holder->setScale(1); }},
        {"vertical scale 0", [&] { button->setScaleY(0); }, [&] { button->setScaleY(1); }},
        {"disabled", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"touch disabled", [&] { button->setTakesTouches(false); }, [&] { button->setTakesTouches(true); }},
    };
    // Each case must be undone before the next, or a later one would pass because of an earlier
    // state. The tap at the end shows that the button works again after all of them.
    for (const auto& c : cases) {
        events.clear();
        reachedBehind = 0;
        c.apply();
        engine.tap(100, 100);
        EXPECT_TRUE(events.empty()) << c.what;
        EXPECT_EQ(1, reachedBehind) << c.what << ": the touch goes on behind the button";
        c.undo();
    }
    events.clear();
    // The right edge is at x 130.
    engine.tap(131, 100);  // just outside
    EXPECT_TRUE(events.empty());
    engine.tap(100, 100);
    EXPECT_EQ((std::vector<ButtonEvent>{ButtonEvent::Began, ButtonEvent::Ended}), events);
}

TEST_F(ButtonTest, NineSliceStretchesImageAndHitArea) {
    button->setNineSlice(true);
    button->setSize(Size(200, 50));
    ASSERT_NE(nullptr, image());
    EXPECT_EQ(Size(200, 50), image()->getSize());
    // Centred on (100, 100), the stretched button covers x 0..200 and y 75..125. This point lies
    // outside the old 60 x 30 area; the next is 5 above the new top edge.
    EXPECT_TRUE(button->hitTest(Vec2(195, 120)));
    EXPECT_FALSE(button->hitTest(Vec2(100, 130)));

    // A new image keeps the stretched size; without nine-slice the button
    // takes the image's size.
    button->setImage("button_wide.png");
    EXPECT_EQ("button_wide.png", button->getImageName());
    EXPECT_EQ(Size(200, 50), button->getSize());
    Button* plain = Button::create("button.png");
    plain->setImage("button_wide.png");
    EXPECT_EQ(Size(90, 30), plain->getSize());
}

TEST_F(ButtonTest, HandlerMayRemoveTheButton) {
    button->setTouchHandler([this](Button*, ButtonEvent e) {
        events.push_back(e);
        // Runs while the button is still delivering its own event, so the button must cope with
        // leaving the scene in the middle of that call.
        if (e == ButtonEvent::Ended) holder->removeFromParent();  // a dialog closing itself
    });
    engine.tap(100, 100);
    EXPECT_EQ((std::vector<ButtonEvent>{ButtonEvent::Began, ButtonEvent::Ended}), events);
    // Goes by position, without using the button pointer, which may no longer be valid.
    engine.tap(100, 100);
    EXPECT_EQ(2u, events.size());
}

}  // namespace
