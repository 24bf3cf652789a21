#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class DeviceTexture;
class RenderTarget;
struct Image;

// One corner of a quad: where it lies in target pixels (y down), which point
// of the texture it shows (u, v in [0, 1], v down) and its colour, which
// multiplies the texel (straight alpha: tint x opacity).
struct QuadCorner {
    Vec2 position;
    Vec2 uv;
    Color4 color;
};

// Whole target pixels [x, x + width) x [y, y + height), y down.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Where the engine's drawing lands: a window, an off-screen surface, a
// canvas. Everything it draws is a quad, split into the triangles 0-1-2 and
// 0-2-3 and blended over what is there (source over, straight alpha), and
// every implementation must give an opaque quad the pixels it would get
// blended. Main thread only.
class GraphicsDevice {
public:
    GraphicsDevice() : m_id(nextId()) {}
    virtual ~GraphicsDevice() = default;
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Unique among every device the process makes, so a device texture is
    // never handed to a device that did not make it.
    uint64_t id() const { return m_id; }

    // The size in pixels of what is drawn into now: the output, or the bound
    // target.
    virtual int width() const = 0;
    virtual int height() const = 0;

    // A texture of image's pixels. image must stay alive and unchanged while
    // the texture lives: a software device reads it in place. Null when the
    // device cannot hold it.
    virtual std::unique_ptr<DeviceTexture> makeTexture(const Image& image) = 0;

    // Fills the whole target, whatever the clip.
    virtual void clear(const Color4& color) = 0;
    // A quad of texture (one this device made, or a target of its own not
    // bound now), or a solid one when texture is null.
    virtual void drawQuad(const DeviceTexture* texture, const QuadCorner corners[4]) = 0;
    // Drawing is limited to rect until the next call; null lifts the limit.
    virtual void setClip(const PixelRect* rect) = 0;

    // Null when the device cannot make one.
    virtual std::unique_ptr<RenderTarget> makeTarget(int width, int height) = 0;
    // Draws into target from now on (its previous pixels stay), or into the
    // output again when it is null. The clip is lifted either way.
    virtual void bindTarget(RenderTarget* target) = 0;
    // What is drawn into now, as RGBA8; empty when it cannot be read.
    virtual Image readPixels() = 0;

    // Shows the output's frame; what it holds afterwards is undefined.
    virtual void present() = 0;

private:
    static uint64_t nextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }
    uint64_t m_id;
};

}  // namespace engine
