#pragma once
#include <memory>
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Label;
class NineSliceSprite;
class Sprite;
class TouchListener;

enum class ButtonEvent { Began, Moved, Ended, Cancelled };

// A pressable image with an optional title, anchor (0.5, 0.5).
// It is hit only when it, its ancestors and the scene are visible, its
// accumulated scale is not 0, it is enabled and takes touches, and the touch
// lies inside its content rectangle. Ended fires when the touch is released
// on the button, Cancelled when released elsewhere. While pressed it is drawn
// darker.
class Button : public Node {
public:
    using TouchHandler = std::function<void(Button* sender, ButtonEvent event)>;

    static Button* create(const std::string& image);
    ~Button() override;

    void setImage(const std::string& image);
    const std::string& getImage() const { return m_image; }
    // With nine-slice on, setSize stretches the image; off, the image
    // keeps its size. Content size starts as the image's size.
    void setNineSlice(bool on);
    void setSize(const Size& s) override;

    void setLabelText(const std::string& text);
    std::string getLabelText() const;
    void setLabelFont(const std::string& fontFile);
    void setLabelFontSize(float size);
    void setLabelColor(const Color3& color);

    // Tints the image.
    void setColor(const Color3& c) override;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setTakesTouches(bool enabled) { m_touchEnabled = enabled; }
    bool takesTouches() const { return m_touchEnabled; }
    bool isPressed() const { return m_pressed; }
    // Replaces the handler of this button's touch events.
    void setTouchHandler(TouchHandler handler) { m_handler = std::move(handler); }

    // Whether a world point would hit the button now (all conditions above).
    bool hitTest(const Vec2& worldPoint) const;

    void onAttached() override;
    void onDetached() override;
    const char* getTypeName() const override { return "Button"; }
    std::string getImageName() const override { return m_image; }
    std::string getDisplayedText() const override { return getLabelText(); }
    bool showsText() const override { return true; }

    Button();
    bool init(const std::string& image);

private:
    void layoutImage();
    void applyImageColor();
    Label* ensureTitle();
    void setPressed(bool pressed);
    void fire(ButtonEvent event);
    std::string m_image;
    bool m_nineSlice = false;
    bool m_sizeSet = false;  // setSize was called: a stretched image keeps that size
    bool m_enabled = true;
    bool m_touchEnabled = true;
    bool m_pressed = false;
    Sprite* m_sprite = nullptr;          // child, when nine-slice is off
    NineSliceSprite* m_slice = nullptr;  // child, when nine-slice is on
    Label* m_title = nullptr;            // child, made on first title call
    std::string m_titleFont;
    float m_titleSize = 14;
    Color3 m_titleColor;
    std::shared_ptr<TouchListener> m_listener;
    TouchHandler m_handler;
};

}  // namespace engine
