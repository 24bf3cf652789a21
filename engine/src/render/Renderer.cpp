/*
 * Turns world-space quads, with y up, into pixel space, with y down, and hands them to the
 * graphics device it owns. Textured and solid quads meet in drawQuad. Clips form a stack: pushing
 * or popping sends the top one to the device, and isVisible tests against that same top.
 * drawOffscreen runs a drawing callback into a temporary target with the stack set aside, and
 * returns the pixels.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/RenderTarget.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

// The common part of two clips; an empty clip when they do not meet.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return PixelRect{};
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return PixelRect{};
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

Renderer::Renderer(std::unique_ptr<GraphicsDevice> device) : m_device(std::move(device)) {}

Renderer::~Renderer() = default;

void Renderer::drawTexturedQuad(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color) {
    // A quad shrunk to a point (a node at scale 0, waiting to grow) covers
    // no pixel: its texture's pixels are not waited for.
    if (corners[1] == corners[0] && corners[2] == corners[0] && corners[3] == corners[0]) return;
    // Without a device texture the quad is skipped.
    if (const DeviceTexture* onDevice = texture.onDevice(*m_device)) drawQuad(onDevice, corners, uvs, color);
}

void Renderer::drawSolidQuad(const Vec2 corners[4], const Color4& color) { drawQuad(nullptr, corners, nullptr, color); }

void Renderer::drawQuad(const DeviceTexture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color) {
    const float h = static_cast<float>(height());
    QuadCorner quad[4];
    for (int i = 0; i < 4; ++i) {
        // World y counts up from the bottom: at height 600, y 100 becomes 500.
        quad[i].position = Vec2(corners[i].x, h - corners[i].y);
        // Coordinates outside [0, 1] misdraw; the callers never need them.
        quad[i].uv = uvs ? Vec2(std::clamp(uvs[i].x, 0.0f, 1.0f), std::clamp(uvs[i].y, 0.0f, 1.0f)) : Vec2();
        quad[i].color = color;
    }
    m_device->drawQuad(texture, quad);
}

void Renderer::pushClip(const Rect& worldRect) {
    const int h = height();
    // Whole pixels that the rectangle covers at least half of.
    const int x0 = static_cast<int>(std::lround(worldRect.minX()));
    const int x1 = static_cast<int>(std::lround(worldRect.maxX()));
    // The flip swaps the edges: at height 600, a rectangle from y 100 to 150 covers rows 450 to
    // 500.
    const int y0 = h - static_cast<int>(std::lround(worldRect.maxY()));
    const int y1 = h - static_cast<int>(std::lround(worldRect.minY()));
    PixelRect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Each stored clip is already cut by the one beneath, so the top alone is the clip in force
    // and a pop brings back the outer one.
    if (!m_clips.empty()) r = intersect(r, m_clips.back());
    m_clips.push_back(r);
    applyClip();
}

void Renderer::popClip() {
    if (m_clips.empty()) return;
    m_clips.pop_back();
    applyClip();
}

// Null means no clip at all, while an empty rectangle is still a clip.
void Renderer::applyClip() { m_device->setClip(m_clips.empty() ? nullptr : &m_clips.back()); }

bool Renderer::isVisible(const Rect& worldRect) const {
    const float h = static_cast<float>(height());
    const float x = worldRect.minX(), y = h - worldRect.maxY(), w = worldRect.size.width,
                boxH = worldRect.size.height;
    float ax = 0, ay = 0, aw = static_cast<float>(width()), ah = h;
    if (!m_clips.empty()) {
        const PixelRect& c = m_clips.back();
        ax = static_cast<float>(c.x), ay = static_cast<float>(c.y), aw = static_cast<float>(c.width),
        ah = static_cast<float>(c.height);
    }
    // The comparisons are strict: a rectangle that only touches the area's edge is not visible.
    return x < ax + aw && x + w > ax && y < ay + ah && y + boxH > ay;
}

Image Renderer::drawOffscreen(const std::function<void()>& draw) {
    std::unique_ptr<RenderTarget> target = m_device->makeTarget(width(), height());
    if (!target) return {};
    std::vector<PixelRect> clips;
    // The callback starts with an empty stack, so clips it pushes are not narrowed by the
    // caller's.
    clips.swap(m_clips);
    m_device->bindTarget(target.get());
    draw();
    Image frame = m_device->readPixels();
    m_device->bindTarget(nullptr);
    // Clips the callback left pushed go away with the local vector.
    m_clips.swap(clips);
    applyClip();
    return frame;
}

}  // namespace engine
