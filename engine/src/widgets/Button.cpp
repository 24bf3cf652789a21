/*
 * Draws a button as one image child, plain or nine-slice, with an optional title above it, and
 * turns touches into button events. Changes of image or size end in layoutImage, which centres the
 * children and reapplies the tint. The touch callbacks update the pressed look before they call
 * the handler, so the handler sees the button as it is now drawn. They are registered on attach
 * and removed on detach.
 */
#include "engine/widgets/Button.h"

#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "widgets/WidgetGeometry.h"

namespace engine {

namespace {

// How much darker the image is drawn while pressed.
constexpr float kPressedShade = 0.8f;

// f must lie between 0 and 1 to keep each product within a byte. Fractions are cut off: at 0.8,
// 255 becomes 204 and 101 becomes 80.
Color3 shade(const Color3& c, float f) {
    return Color3(static_cast<uint8_t>(c.r * f), static_cast<uint8_t>(c.g * f), static_cast<uint8_t>(c.b * f));
}

}  // namespace

Button* Button::create(const std::string& image) { return createAutoreleased<Button>(image); }

Button::Button() = default;

Button::~Button() = default;

bool Button::init(const std::string& image) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setImage(image);
    return true;
}

void Button::setImage(const std::string& image) {
    m_image = image;
    if (m_sprite) {
        removeChild(m_sprite);
        m_sprite = nullptr;
    }
    if (m_slice) {
        removeChild(m_slice);
        m_slice = nullptr;
    }
    Size imageSize;
    // Both old images are gone by now, so at most one of m_sprite and m_slice is set afterwards.
    if (m_nineSlice) {
        m_slice = NineSliceSprite::create(image);
        addChild(m_slice, 0);
        imageSize = m_slice->getImageSize();
    } else {
        m_sprite = Sprite::create(image);
        addChild(m_sprite, 0);
        imageSize = m_sprite->getSize();
    }
    // A stretched button keeps the size it was given; otherwise the button is
    // as large as its image.
    if (!m_nineSlice || !m_sizeSet) Node::setSize(imageSize);
    layoutImage();
}

void Button::setNineSlice(bool on) {
    if (on == m_nineSlice) return;
    m_nineSlice = on;
    // A copy, because setImage may resize the node: a 300x80 button switched to a plain 64x64
    // image would otherwise end up 64x64.
    const Size keep = getSize();
    const bool sizeSet = m_sizeSet;
    setImage(m_image);
    // Switching the image kind does not change the button's size.
    Node::setSize(keep);
    m_sizeSet = sizeSet;
    layoutImage();
}

// Marks the size as chosen, so a later setImage keeps it in nine-slice mode. A plain button still
// takes the size of its next image.
void Button::setSize(const Size& s) {
    m_sizeSet = true;
    Node::setSize(s);
    layoutImage();
}

void Button::layoutImage() {
    const Size& s = getSize();
    const Vec2 centre(s.width / 2, s.height / 2);
    // Only the nine-slice stretches to the button; a plain sprite keeps its own size and is just
    // centred.
    if (m_slice) {
        m_slice->setSize(s);
        m_slice->setPosition(centre);
    }
    if (m_sprite) m_sprite->setPosition(centre);
    if (m_title) m_title->setPosition(centre);
    applyImageColor();
}

// Starts from the node's colour, not the image's current one, so repeated presses do not darken it
// further.
void Button::applyImageColor() {
    const Color3 c = m_pressed ? shade(getColor(), kPressedShade) : getColor();
    if (m_sprite) m_sprite->setColor(c);
    if (m_slice) m_slice->setColor(c);
}

void Button::setColor(const Color3& c) {
    Node::setColor(c);
    applyImageColor();
}

// The title is made on first need, from the font, size and colour stored so far; the setters for
// those work before any title exists.
Label* Button::ensureTitle() {
    if (!m_title) {
        m_title = Label::create("", m_titleFont, m_titleSize);
        m_title->setTextColor(Color4(m_titleColor));
        addChild(m_title, 1);
        layoutImage();
    }
    return m_title;
}

void Button::setLabelText(const std::string& text) { ensureTitle()->setText(text); }

std::string Button::getLabelText() const { return m_title ? m_title->getText() : std::string(); }

void Button::setLabelFont(const std::string& fontFile) {
    m_titleFont = fontFile;
    if (!m_title) return;
    // A label's font is fixed at creation: make a new one with the same text.
    const std::string text = m_title->getText();
    removeChild(m_title);
    m_title = nullptr;
    ensureTitle()->setText(text);
}

void Button::setLabelFontSize(float size) {
    m_titleSize = size;
    if (m_title) m_title->setFontSize(size);
}

void Button::setLabelColor(const Color3& color) {
    m_titleColor = color;
    if (m_title) m_title->setTextColor(Color4(color));
}

bool Button::hitTest(const Vec2& worldPoint) const {
    if (!m_enabled || !m_touchEnabled) return false;
    if (!widgets::isReachable(this)) return false;
    return widgets::containsWorldPoint(this, worldPoint);
}

void Button::setPressed(bool pressed) {
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    applyImageColor();
}

void Button::fire(ButtonEvent event) {
    if (!m_handler) return;
    // The handler may remove this button (a dialog closing itself); keep it
    // alive until the handler has returned.
    Ref<Button> keep(this);
    m_handler(this, event);
}

void Button::onAttached() {
    Node::onAttached();
    if (m_listener) return;
    m_listener = TouchListener::create();
    m_listener->setExclusive(true);
    m_listener->onBegan = [this](Touch* touch, TouchEvent*) {
        if (!hitTest(touch->getPoint())) return false;
        setPressed(true);
        fire(ButtonEvent::Began);
        return true;
    };
    // Moved is sent even when the finger is off the button. The shade follows the finger: it goes
    // when the finger slides off and returns when it slides back.
    m_listener->onMoved = [this](Touch* touch, TouchEvent*) {
        setPressed(hitTest(touch->getPoint()));
        fire(ButtonEvent::Moved);
    };
    // A release counts as Ended only if the button can still be hit at that point; sliding off or
    // being disabled meanwhile gives Cancelled.
    m_listener->onEnded = [this](Touch* touch, TouchEvent*) {
        setPressed(false);
        fire(hitTest(touch->getPoint()) ? ButtonEvent::Ended : ButtonEvent::Cancelled);
    };
    m_listener->onCancelled = [this](Touch*, TouchEvent*) {
        setPressed(false);
        fire(ButtonEvent::Cancelled);
    };
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(m_listener, this);
}

void Button::onDetached() {
    if (m_listener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(m_listener);
        m_listener = nullptr;
    }
    // Clears the shade without an event, so a button attached again does not start out pressed.
    setPressed(false);
    Node::onDetached();
}

}  // namespace engine
