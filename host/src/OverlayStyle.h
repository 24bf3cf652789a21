#pragma once
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
class Label;
}

namespace host {

// How the host's overlays look: the game's font and images, and sizes in
// units of the game's design size.
class OverlayStyle {
public:
    OverlayStyle(engine::Size designSize, std::string font, std::string panelImage, std::string buttonImage);

    // Window pixels per design unit, along the window's limiting axis.
    float scale() const;
    const std::string& font() const { return m_font; }
    const std::string& panelImage() const { return m_panelImage; }
    const std::string& buttonImage() const { return m_buttonImage; }

    // A label in the host's font; size in design units.
    engine::Label* label(const std::string& text, float size, const engine::Color4& color, const engine::Vec2& anchor,
                         const engine::Vec2& position) const;

private:
    engine::Size m_designSize;
    std::string m_font, m_panelImage, m_buttonImage;
};

}  // namespace host
