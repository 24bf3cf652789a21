// The window's device: SDL's accelerated renderer, or drawing in software
// copied to the window when the machine has none.
#include <SDL.h>

#include <string>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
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

class AcceleratedDevice : public GraphicsDevice {
public:
    explicit AcceleratedDevice(SDL_Renderer* renderer) : m_renderer(renderer) {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    }
    ~AcceleratedDevice() override {
        m_life.reset();
        SDL_DestroyRenderer(m_renderer);
    }

    int width() const override {
        if (m_target) return m_target->width();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        return w;
    }
    int height() const override {
        if (m_target) return m_target->height();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
        return h;
    }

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
        if (SDL_SetRenderTarget(m_renderer, own ? own->texture() : nullptr) != 0) return;
        m_target = own;
        setClip(nullptr);
    }

    Image readPixels() override {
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

    void present() override { SDL_RenderPresent(m_renderer); }

private:
    void applyClip() {
        const SDL_Rect r{m_clip.x, m_clip.y, m_clip.width, m_clip.height};
        SDL_RenderSetClipRect(m_renderer, m_clipped ? &r : nullptr);
    }

    SDL_Renderer* m_renderer;
    // Expires with the renderer, which frees every texture made for it.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    GpuTarget* m_target = nullptr;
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
