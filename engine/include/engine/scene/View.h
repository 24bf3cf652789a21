#pragma once
#include <string>

#include "engine/core/Geometry.h"

namespace engine {

// The drawing surface: the window on the desktop, an off-screen surface when
// headless. Its frame size is in pixels; scene units are those pixels.
class View {
public:
    explicit View(std::string title, Size frameSize) : m_title(std::move(title)), m_frame(frameSize) {}
    const std::string& getTitle() const { return m_title; }
    Size getFrameSize() const { return m_frame; }

private:
    std::string m_title;
    Size m_frame;
};

}  // namespace engine
