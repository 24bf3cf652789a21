/*
 * Converts between window points and frame pixels by way of the drawable's pixels, where m_shown
 * is the letterboxed frame. setWindow must run after each size change, as both conversions use the
 * scales it stores.
 */
#include "WindowMapping.h"

#include <cmath>

#include "engine/platform/Letterbox.h"

void WindowMapping::setWindow(int pointsWidth, int pointsHeight, int pixelsWidth, int pixelsHeight) {
    m_pixelsPerPointX = pointsWidth > 0 ? static_cast<float>(pixelsWidth) / pointsWidth : 1;
    m_pixelsPerPointY = pointsHeight > 0 ? static_cast<float>(pixelsHeight) / pointsHeight : 1;
    m_shown = engine::letterbox(m_frameWidth, m_frameHeight, pixelsWidth, pixelsHeight);
    // An empty window would leave a zero size here, which toWorld divides by.
    if (m_shown.width <= 0 || m_shown.height <= 0) m_shown = engine::PixelRect{0, 0, m_frameWidth, m_frameHeight};
}

engine::Vec2 WindowMapping::toWorld(float x, float y) const {
    const float kx = static_cast<float>(m_frameWidth) / m_shown.width;
    const float ky = static_cast<float>(m_frameHeight) / m_shown.height;
    const float fx = (x * m_pixelsPerPointX - m_shown.x) * kx;
    const float fy = (y * m_pixelsPerPointY - m_shown.y) * ky;
    // The frame counts y downwards and the world upwards: in a frame 1136 high, 100 from the top
    // is 1036.
    return engine::Vec2(fx, static_cast<float>(m_frameHeight) - fy);
}

engine::PixelRect WindowMapping::toWindow(const engine::PixelRect& r) const {
    const float kx = static_cast<float>(m_shown.width) / m_frameWidth;
    const float ky = static_cast<float>(m_shown.height) / m_frameHeight;
    auto px = [&](int v) { return static_cast<int>(std::lround((m_shown.x + v * kx) / m_pixelsPerPointX)); };
    auto py = [&](int v) { return static_cast<int>(std::lround((m_shown.y + v * ky) / m_pixelsPerPointY)); };
    // Both edges are rounded and then subtracted, so rectangles that touch in the frame still
    // touch in the window.
    const int x0 = px(r.x), y0 = py(r.y);
    return engine::PixelRect{x0, y0, px(r.x + r.width) - x0, py(r.y + r.height) - y0};
}
