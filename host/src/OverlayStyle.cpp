/*
 * Converts design units to window pixels and makes labels in the host's font. The scale is worked
 * out from the scene size on each call, so it follows a resized window. label scales the font size
 * itself but takes the position in window pixels, so callers scale only the latter.
 */
#include "OverlayStyle.h"

#include <algorithm>

#include "engine/scene/Director.h"
#include "engine/text/Label.h"

namespace host {

OverlayStyle::OverlayStyle(engine::Size designSize, std::string font, std::string panelImage, std::string buttonImage)
    : m_designSize(designSize), m_font(std::move(font)), m_panelImage(std::move(panelImage)),
      m_buttonImage(std::move(buttonImage)) {}

float OverlayStyle::scale() const {
    const engine::Size win = engine::Director::getInstance()->getSceneSize();
    if (m_designSize.width <= 0 || m_designSize.height <= 0 || win.width <= 0 || win.height <= 0) return 1.0f;
    // The smaller ratio lets the whole design area fit: a 640x960 design in a 1280x720 window
    // gives min(2, 0.75) = 0.75.
    return std::min(win.width / m_designSize.width, win.height / m_designSize.height);
}

engine::Label* OverlayStyle::label(const std::string& text, float size, const engine::Color4& color,
                                   const engine::Vec2& anchor, const engine::Vec2& position) const {
    engine::Label* label = engine::Label::create(text, m_font, size * scale());
    label->setTextColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

}  // namespace host
