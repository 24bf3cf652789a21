// The window's device: SDL's accelerated renderer, or drawing in software
// copied to the window when the machine has none.
#include <SDL.h>

#include <string>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/RenderTarget.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/Image.h"
#include "platform/sdl/SoftwareDevice.h"

namespace engine {

namespace {

// An SDL texture, as a texture or a target, that may outlive its renderer,
// which then has freed it itself.
template <class Base>
class GpuPixels : public Base {
public:
    GpuPixels(uint64_t device, int width, int height, SDL_Texture* texture, const std::shared_ptr<int>& life)
        : Base(device, width, height), m_texture(texture), m_life(life) {}
    ~GpuPixels() override {
        if (m_life.lock()) SDL_DestroyTexture(m_texture);
    }
    SDL_Texture* texture() const { return m_texture; }

private:
    SDL_Texture* m_texture;
    std::weak_ptr<int> m_life;
};

using GpuTexture = GpuPixels<DeviceTexture>;
using GpuTarget = GpuPixels<RenderTarget>;

SDL_Texture* sdlTextureOf(const DeviceTexture* texture) {
    if (auto* t = dynamic_cast<const GpuTexture*>(texture)) return t->texture();
    if (auto* t = dynamic_cast<const GpuTarget*>(texture)) return t->texture();
    return nullptr;
}

// Its output keeps the size the window had when it was made. A window
// resized since (maximised, full screen) shows that frame letterboxed: it is
// drawn into a target of its own, copied fitted and centred at each present.
class AcceleratedDevice : public GraphicsDevice {
public:
    explicit AcceleratedDevice(SDL_Renderer* renderer) : m_renderer(renderer) {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        SDL_GetRendererOutputSize(m_renderer, &m_frameWidth, &m_frameHeight);
    }
    ~AcceleratedDevice() override {
        m_life.reset();
        SDL_DestroyRenderer(m_renderer);
    }

    int width() const override { return m_target ? m_target->width() : m_frameWidth; }
    int height() const override { return m_target ? m_target->height() : m_frameHeight; }

    std::unique_ptr<DeviceTexture> makeTexture(const Image& image) override {
        if (image.empty()) return nullptr;
        SDL_Texture* t =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return std::make_unique<GpuTexture>(id(), image.width, image.height, t, m_life);
    }

    void clear(const Color4& c) override {
        useOutput();
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, c.a);
        SDL_RenderSetClipRect(m_renderer, nullptr);
        SDL_RenderClear(m_renderer);
        applyClip();
    }

    void drawQuad(const DeviceTexture* texture, const QuadCorner corners[4]) override {
        SDL_Texture* t = nullptr;
        if (texture) {
            t = sdlTextureOf(texture);
            if (!t || texture->deviceId() != id() || texture == m_target) return;
        }
        useOutput();
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            const QuadCorner& c = corners[i];
            v[i] = SDL_Vertex{SDL_FPoint{c.position.x, c.position.y}, SDL_Color{c.color.r, c.color.g, c.color.b, c.color.a},
                              SDL_FPoint{c.uv.x, c.uv.y}};
        }
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(m_renderer, t, v, 4, indices, 6);
    }

    void setClip(const PixelRect* rect) override {
        m_clipped = rect != nullptr;
        if (rect) m_clip = *rect;
        useOutput();
        applyClip();
    }

    std::unique_ptr<RenderTarget> makeTarget(int width, int height) override {
        if (width <= 0 || height <= 0) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) return nullptr;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return std::make_unique<GpuTarget>(id(), width, height, t, m_life);
    }

    void bindTarget(RenderTarget* target) override {
        auto* own = dynamic_cast<GpuTarget*>(target);
        if (target && (!own || target->deviceId() != id())) return;
        if (own && SDL_SetRenderTarget(m_renderer, own->texture()) != 0) return;
        m_target = own;
        m_outputReady = false;
        setClip(nullptr);
    }

    Image readPixels() override {
        useOutput();
        Image image;
        image.width = width();
        image.height = height();
        image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
        if (image.pixels.empty()) return {};
        // The clip would limit the read on some back ends.
        SDL_RenderSetClipRect(m_renderer, nullptr);
        const bool read = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(),
                                               image.width * 4) == 0;
        applyClip();
        return read ? image : Image();
    }

    void present() override {
        if (m_frame && !m_target) {
            SDL_SetRenderTarget(m_renderer, nullptr);
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(m_renderer, &w, &h);
            SDL_RenderSetClipRect(m_renderer, nullptr);
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
            const PixelRect fit = letterbox(m_frameWidth, m_frameHeight, w, h);
            const SDL_Rect shown{fit.x, fit.y, fit.width, fit.height};
            SDL_RenderCopy(m_renderer, m_frame->texture(), nullptr, &shown);
        }
        SDL_RenderPresent(m_renderer);
        // The window may be resized before the next frame is drawn.
        if (!m_target) m_outputReady = false;
    }

private:
    // Binds what drawing into the output lands in: the window itself while it
    // has the frame's size, else the frame's own target.
    void useOutput() {
        if (m_target || m_outputReady) return;
        m_outputReady = true;
        // Measured with no target bound: some renderers give the target's size.
        SDL_SetRenderTarget(m_renderer, nullptr);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        if (w == m_frameWidth && h == m_frameHeight) {
            m_frame.reset();
        } else if (!m_frame) {
            if (SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                                   m_frameWidth, m_frameHeight)) {
                SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
                m_frame = std::make_unique<GpuTarget>(id(), m_frameWidth, m_frameHeight, t, m_life);
            }
        }
        // Without a frame target the picture stays unscaled in the corner.
        if (m_frame && SDL_SetRenderTarget(m_renderer, m_frame->texture()) != 0) m_frame.reset();
        applyClip();
    }

    void applyClip() {
        const SDL_Rect r{m_clip.x, m_clip.y, m_clip.width, m_clip.height};
        SDL_RenderSetClipRect(m_renderer, m_clipped ? &r : nullptr);
    }

    SDL_Renderer* m_renderer;
    // Expires with the renderer, which frees every texture made for it.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    GpuTarget* m_target = nullptr;
    int m_frameWidth = 0, m_frameHeight = 0;
    std::unique_ptr<GpuTarget> m_frame;  // while the window's size differs from the frame's
    bool m_outputReady = false;          // the output's binding holds for this frame
    bool m_clipped = false;
    PixelRect m_clip;
};

}  // namespace

std::unique_ptr<GraphicsDevice> makeSdlWindowDevice(SDL_Window* window) {
    if (!window) return nullptr;
    if (SDL_Renderer* renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE)) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer, &info) == 0) Log::debug("window", std::string("drawing with ") + info.name);
        return std::make_unique<AcceleratedDevice>(renderer);
    }
    // No GPU (a virtual display, say): the window still works, drawn in software.
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown) return nullptr;
    Log::debug("window", "drawing in software");
    return sdl::SoftwareDevice::make(shown->w, shown->h, window);
}

}  // namespace engine
