/*
 * Builds the shared parts of dialogs: touch-blocking listeners, the framed box, titled buttons and
 * their opening animations. A listener is registered with the director's touch dispatcher and
 * stays there until removeListener is called. The animations set their starting state at once and
 * leave the rest to actions run by the nodes.
 */
#include "app/DialogParts.h"

#include <utility>

#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "engine/actions/CallFunction.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/widgets/Button.h"

using namespace engine;

std::shared_ptr<TouchListener> makeExclusiveListener() {
    std::shared_ptr<TouchListener> listener = TouchListener::create();
    listener->setExclusive(true);
    // True wherever the touch lands: there is no test against the owner's bounds.
    listener->onBegan = [](Touch*, TouchEvent*) { return true; };
    return listener;
}

std::shared_ptr<TouchListener> addExclusiveListener(Node* owner) {
    std::shared_ptr<TouchListener> listener = makeExclusiveListener();
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(listener, owner);
    return listener;
}

void removeListener(std::shared_ptr<TouchListener>& listener) {
    if (!listener) return;
    Director::getInstance()->getTouchDispatcher()->removeListener(listener);
    // Empties the owner's own pointer, so a second call returns at the check above.
    listener.reset();
}

Node* addDialogPanel(Node* parent, const Vec2& position, const Size& size) {
    Node* panel = Node::create();
    panel->setPosition(position);
    panel->setSize(size);
    parent->addChild(panel);

    // The 30-unit margin is fixed, not scaled: it only keeps the frame's
    // shadow inside the box.
    NineSliceSprite* frame = NineSliceSprite::create("com_dialog.png");
    // A 600 by 400 box gets a 570 by 370 frame, 15 units in on each side.
    frame->setSize(Size(size.width - 30, size.height - 30));
    frame->setPosition(0, 0);
    panel->addChild(frame);
    return panel;
}

void popIn(Node* panel) {
    // Set before the action starts, so the panel is not seen at full size first; the ease then
    // overshoots full size a little and settles.
    panel->setScale(0);
    panel->startAction(EaseBackOut::create(ScaleTo::create(0.25f, 1.0f)));
}

Button* makeDialogButton(const Size& size, const Vec2& position, float fontSize, const char* titleKey,
                         std::function<void()> onEnded) {
    Button* button = Button::create("btn_common.png");
    button->setNineSlice(true);
    button->setSize(size);
    button->setPosition(position);
    button->setTakesTouches(true);
    button->setLabelFont(kGameFont);
    button->setLabelFontSize(fontSize);
    button->setLabelColor(Color3(0, 0, 0));
    // A key missing from the strings file gives an empty title.
    button->setLabelText(LocalizedString(titleKey, ""));
    // Without a callback no handler is set; with one, the handler owns it and ignores every event
    // but Ended.
    if (onEnded) {
        button->setTouchHandler([onEnded = std::move(onEnded)](Button*, ButtonEvent event) {
            if (event == ButtonEvent::Ended) onEnded();
        });
    }
    return button;
}

void openBetweenOrnaments(Node* parent, Button* button, const char* ornamentImage) {
    button->setTakesTouches(false);
    button->setScaleY(0);

    // Taken in the parent's coordinates, which is where the ornaments go too. For a button at x
    // 320, 200 wide, with 40-wide ornaments, the left one slides from 280–320 to 220–260 and the
    // right one from 320–360 to 380–420, so their outer edges stop at the button's ends.
    const Vec2 centre = button->getPosition();
    const float halfWidth = button->getSize().width / 2;
    Sprite* left = Sprite::create(ornamentImage);
    const float ornamentWidth = left->getSize().width;
    left->setAnchorPoint(Vec2(0, 0.5f));
    left->setPosition(centre.x - ornamentWidth, centre.y);
    parent->addChild(left, 1);
    left->startAction(MoveTo::create(0.15f, Vec2(centre.x - halfWidth, centre.y)));

    Sprite* right = Sprite::create(ornamentImage);
    right->setMirroredX(true);
    right->setAnchorPoint(Vec2(1, 0.5f));
    right->setPosition(centre.x + ornamentWidth, centre.y);
    parent->addChild(right, 1);
    // Both slides last 0.15 s, so the right one alone can carry the follow-up for both.
    right->startAction(Sequence::create({MoveTo::create(0.15f, Vec2(centre.x + halfWidth, centre.y)),
                                       CallFunction::create([button] {
                                           // The button is captured as a bare pointer, so it must
                                           // still exist when the slide ends.
                                           button->setTakesTouches(true);
                                           button->startAction(ScaleTo::create(0.1f, 1.0f));
                                       })}));
}
