#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/render/Image.h"

namespace engine {

class Texture;

// The engine's drawing, in world coordinates (y up, origin bottom-left), onto
// a graphics device (y down): the flip, nested clips, what can be seen, and
// textures brought onto the device as they are first drawn.
class Renderer {
public:
    explicit Renderer(std::unique_ptr<GraphicsDevice> device);
    ~Renderer();

    GraphicsDevice& device() { return *m_device; }
    // The size of what is drawn into now.
    int width() const { return m_device->width(); }
    int height() const { return m_device->height(); }
    void clear(const Color4& c) { m_device->clear(c); }
    // A textured quad: corners in world coordinates (bottom-left,
    // bottom-right, top-right, top-left), uvs in texture space (v down,
    // clamped to [0, 1]), colour = tint x opacity at every corner.
    void drawTexturedQuad(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color);
    void drawSolidQuad(const Vec2 corners[4], const Color4& color);
    // Clipping to axis-aligned world rectangles; nested clips intersect.
    void pushClip(const Rect& worldRect);
    void popClip();
    // True when a world rectangle can be seen (nodes wholly outside skip drawing).
    bool isVisible(const Rect& worldRect) const;
    void present() { m_device->present(); }
    // What has been drawn since the last present.
    Image readPixels() { return m_device->readPixels(); }
    // Runs draw into an off-screen target of the output's size and returns
    // what it drew; empty when the device has no targets. A window's own
    // pixels cannot be read back once shown, so captures draw this way.
    Image drawOffscreen(const std::function<void()>& draw);

private:
    void drawQuad(const DeviceTexture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color);
    void applyClip();

    std::unique_ptr<GraphicsDevice> m_device;
    std::vector<PixelRect> m_clips;  // device pixels, already intersected
};

}  // namespace engine
