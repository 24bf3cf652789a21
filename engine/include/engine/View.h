#pragma once
#include <string>

#include "engine/core/Geometry.h"

namespace engine {

// Colour and buffer depths the application asks the window for.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

// The drawing surface: the window on the desktop, an off-screen surface when
// headless. Its frame size is in pixels; scene units are those pixels.
class View {
public:
    explicit View(std::string title, Size frameSize) : m_title(std::move(title)), m_frame(frameSize) {}
    virtual ~View() = default;
    const std::string& getTitle() const { return m_title; }
    Size getFrameSize() const { return m_frame; }
    void setFrameSize(const Size& s) { m_frame = s; }
    virtual bool isHeadless() const { return true; }

private:
    std::string m_title;
    Size m_frame;
};

}  // namespace engine
