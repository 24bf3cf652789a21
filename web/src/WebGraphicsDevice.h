#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/platform/GraphicsDevice.h"

// Draws with WebGL 2 into the page's canvas: quads of one texture (or none)
// are batched until the texture, the clip or the target changes, so a frame
// costs a few draw calls, not one per quad.
//
// With the desktop's pixel grid (scripted runs, compared with the desktop's
// headless pictures) it samples the nearest texel and places quads as the
// desktop's software drawing does: vertices cut to whole pixels, and a
// rectangle's texels spread over its pixels with its far edge pulled in by
// one texel. Otherwise textures are filtered, as in the desktop's window.
class WebGraphicsDevice final : public engine::GraphicsDevice {
public:
    // The WebGL 2 context of the page's canvas (#canvas); null if it has none.
    static std::unique_ptr<WebGraphicsDevice> open(bool desktopPixelGrid);
    ~WebGraphicsDevice() override;

    int width() const override { return m_targetWidth; }
    int height() const override { return m_targetHeight; }
    std::unique_ptr<engine::DeviceTexture> makeTexture(const engine::Image& image) override;
    void clear(const engine::Color4& color) override;
    void drawQuad(const engine::DeviceTexture* texture, const engine::QuadCorner corners[4]) override;
    void setClip(const engine::PixelRect* rect) override;
    std::unique_ptr<engine::RenderTarget> makeTarget(int width, int height) override;
    void bindTarget(engine::RenderTarget* target) override;
    engine::Image readPixels() override;
    void present() override;

    // Draw calls since the last present (batching at work).

private:
    struct Vertex {
        float x, y;
        float u, v;
        uint8_t r, g, b, a;
    };
    explicit WebGraphicsDevice(bool desktopPixelGrid) : m_grid(desktopPixelGrid) {}
    bool setUp(int width, int height);
    unsigned glTextureOf(const engine::DeviceTexture* texture) const;
    void placeOnGrid(const engine::DeviceTexture* texture, Vertex v[4]) const;
    void flush();
    void applyClip();
    void useTarget(unsigned framebuffer, int width, int height);

    const bool m_grid;
    int m_outputWidth = 0, m_outputHeight = 0;
    int m_targetWidth = 0, m_targetHeight = 0;
    unsigned m_framebuffer = 0;  // 0: the canvas
    const engine::DeviceTexture* m_target = nullptr;
    unsigned m_program = 0, m_vertexArray = 0, m_buffer = 0, m_indexBuffer = 0;
    unsigned m_white = 0;  // 1x1 white, for solid quads
    int m_viewSizeUniform = -1, m_flipUniform = -1;
    bool m_clipOn = false;
    engine::PixelRect m_clip;
    std::vector<Vertex> m_batch;
    unsigned m_batchTexture = 0;
    // Expires with the device: textures that outlive it free nothing.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
