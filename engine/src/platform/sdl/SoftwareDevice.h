#pragma once
#include <SDL.h>

#include <memory>

#include "engine/platform/GraphicsDevice.h"
#include "platform/sdl/QuadRasterizer.h"

namespace engine {
namespace sdl {

struct Canvas;

// Draws into RGBA surfaces exactly as SDL's software renderer does: the
// quads it can, straight into the pixels (QuadRasterizer), the others through
// SDL. Its output keeps its pixels after present; drawing for a window, each
// present also copies them there.
class SoftwareDevice : public GraphicsDevice {
public:
    // window: shown at each present, or null for off-screen drawing.
    static std::unique_ptr<SoftwareDevice> make(int width, int height, SDL_Window* window);
    ~SoftwareDevice() override;

    int width() const override;
    int height() const override;
    std::unique_ptr<DeviceTexture> makeTexture(const Image& image) override;
    void clear(const Color4& color) override;
    void drawQuad(const DeviceTexture* texture, const QuadCorner corners[4]) override;
    void setClip(const PixelRect* rect) override;
    std::unique_ptr<RenderTarget> makeTarget(int width, int height) override;
    void bindTarget(RenderTarget* target) override;
    Image readPixels() override;
    void present() override;

private:
    SoftwareDevice(std::unique_ptr<Canvas> output, SDL_Window* window);

    std::unique_ptr<Canvas> m_output;
    Canvas* m_current;     // the output or the bound target's canvas
    SDL_Window* m_window;  // not owned
    bool m_clipped = false;
    PixelRect m_clip;
    QuadRasterizer m_rasterizer;
};

}  // namespace sdl
}  // namespace engine
