#pragma once
#include "engine/core/Geometry.h"
#include "engine/platform/GraphicsDevice.h"

// Between the window and the game's frame. The frame keeps the size in pixels
// that the window had when it opened; a window resized, maximised or made
// full screen since shows it letterboxed, and what the player points at is
// found in the frame as drawn. Window coordinates are points, y down (on a
// high-density screen a point is more than one pixel).
class WindowMapping {
public:
    WindowMapping(int frameWidth, int frameHeight) : m_frameWidth(frameWidth), m_frameHeight(frameHeight) {}

    // The window's size now: in points, and its drawable's in pixels.
    void setWindow(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight);

    // A point of the window in world coordinates (frame pixels, y up).
    engine::Vec2 toWorld(float x, float y) const;
    // A rectangle of the frame (pixels, y down) in window points.
    engine::PixelRect toWindow(const engine::PixelRect& frameRect) const;
    // Where the frame shows, in the drawable's pixels.
    const engine::PixelRect& shown() const { return m_shown; }

private:
    int m_frameWidth, m_frameHeight;
    float m_pixelsPerPointX = 1, m_pixelsPerPointY = 1;
    engine::PixelRect m_shown{0, 0, m_frameWidth, m_frameHeight};
};
