#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/Texture.h"
#include "platform/sdl/QuadRasterizer.h"
#include "render/SdlLibraries.h"

namespace engine {

struct Renderer::Impl {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // owned, headless only
    SDL_Window* window = nullptr;    // not owned
    std::vector<SDL_Rect> clips;     // surface space (y down), already intersected
    bool keepNext = false;
    std::vector<uint8_t> kept;       // the last presented frame, when asked for
    bool keptValid = false;
    sdl::QuadRasterizer rasterizer;  // the off-screen surface's fast paths
    // An off-screen clear waits for the first drawing: a solid quad over
    // the whole surface makes it unnecessary.
    bool clearPending = false;
    Color4 clearColor;

    sdl::PixelPlane target() const {
        return sdl::PixelPlane{static_cast<uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
    }
    void clearNow();

    std::vector<uint8_t> readTarget();
    // One quad in world coordinates (y up); no texture draws it solid.
    void drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color);

    int outputWidth() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return w;
    }
    int outputHeight() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return h;
    }
};

namespace {

SDL_Color toSdl(const Color4& c) { return SDL_Color{c.r, c.g, c.b, c.a}; }

}  // namespace

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    if (m_impl->renderer) {
        // SDL frees a renderer's textures with it; textures must not keep pointers to them.
        Texture::releaseGpuCopiesFor(m_impl->renderer);
        SDL_DestroyRenderer(m_impl->renderer);
    }
    if (m_impl->surface) SDL_FreeSurface(m_impl->surface);
}

std::unique_ptr<Renderer> Renderer::createSoftware(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    if (!sdl) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->m_impl->surface = surface;
    r->m_impl->renderer = sdl;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return r;
}

std::unique_ptr<Renderer> Renderer::createForWindow(void* sdlWindow) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window) return nullptr;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // No GPU (a virtual display, say): the window still works with software drawing.
    if (!sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) return nullptr;
    std::unique_ptr<Renderer> r(new Renderer());
    r->m_impl->window = window;
    r->m_impl->renderer = sdl;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    return r;
}

int Renderer::width() const { return m_impl->outputWidth(); }
int Renderer::height() const { return m_impl->outputHeight(); }

void Renderer::clear(const Color4& c) {
    m_impl->keptValid = false;
    if (m_impl->surface) {
        m_impl->clearPending = true;
        m_impl->clearColor = c;
        return;
    }
    m_impl->clearColor = c;
    m_impl->clearNow();
}

void Renderer::Impl::clearNow() {
    clearPending = false;
    const Color4& c = clearColor;
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    // A clear covers the whole target, whatever clip is active.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_RenderClear(renderer);
    if (!clips.empty()) SDL_RenderSetClipRect(renderer, &clips.back());
}

void Renderer::drawTexturedQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color) {
    if (texture) m_impl->drawQuad(texture, corners, uvs, color);
}

void Renderer::drawSolidQuad(const Vec2 corners[4], const Color4& color) {
    SDL_SetRenderDrawBlendMode(m_impl->renderer, SDL_BLENDMODE_BLEND);
    m_impl->drawQuad(nullptr, corners, nullptr, color);
}

void Renderer::Impl::drawQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color) {
    const float h = static_cast<float>(outputHeight());
    const SDL_Color col = toSdl(color);
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i].position = SDL_FPoint{corners[i].x, h - corners[i].y};
        v[i].color = col;
        // Coordinates outside [0, 1] misdraw; the callers never need them.
        v[i].tex_coord = uvs ? SDL_FPoint{std::clamp(uvs[i].x, 0.0f, 1.0f), std::clamp(uvs[i].y, 0.0f, 1.0f)}
                             : SDL_FPoint{0, 0};
    }
    if (surface) {
        const float xy[8] = {v[0].position.x, v[0].position.y, v[1].position.x, v[1].position.y,
                             v[2].position.x, v[2].position.y, v[3].position.x, v[3].position.y};
        const sdl::PixelPlane target = this->target();
        if (clearPending) {
            if (!texture && color.a == 255 && clips.empty() && sdl::QuadRasterizer::fillCovers(target, xy))
                clearPending = false;
            else
                clearNow();
        }
        sdl::PixelBox clip{0, 0, surface->w, surface->h};
        if (!clips.empty()) {
            const SDL_Rect& c = clips.back();
            clip = sdl::PixelBox{c.x, c.y, c.x + c.w, c.y + c.h};
        }
        if (!texture) {
            if (rasterizer.fill(target, clip, xy, color)) return;
        } else if (auto* pixels = static_cast<SDL_Surface*>(texture->surface())) {
            const sdl::PixelPlane texels{static_cast<uint8_t*>(pixels->pixels), pixels->w, pixels->h, pixels->pitch};
            const float uv[8] = {v[0].tex_coord.x, v[0].tex_coord.y, v[1].tex_coord.x, v[1].tex_coord.y,
                                 v[2].tex_coord.x, v[2].tex_coord.y, v[3].tex_coord.x, v[3].tex_coord.y};
            if (rasterizer.copy(target, clip, texels, xy, uv, color)) return;
        }
    }
    SDL_Texture* native = nullptr;
    if (texture && !(native = static_cast<SDL_Texture*>(texture->nativeTextureFor(renderer)))) return;
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, native, v, 4, indices, 6);
}

void Renderer::pushClip(const Rect& worldRect) {
    const int h = height();
    // Whole pixels that the rectangle covers at least half of.
    int x0 = static_cast<int>(std::lround(worldRect.minX()));
    int x1 = static_cast<int>(std::lround(worldRect.maxX()));
    int y0 = h - static_cast<int>(std::lround(worldRect.maxY()));
    int y1 = h - static_cast<int>(std::lround(worldRect.minY()));
    SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!m_impl->clips.empty()) {
        SDL_Rect out;
        if (!SDL_IntersectRect(&r, &m_impl->clips.back(), &out)) out = SDL_Rect{0, 0, 0, 0};
        r = out;
    }
    m_impl->clips.push_back(r);
    SDL_RenderSetClipRect(m_impl->renderer, &r);
}

void Renderer::popClip() {
    if (m_impl->clips.empty()) return;
    m_impl->clips.pop_back();
    SDL_RenderSetClipRect(m_impl->renderer, m_impl->clips.empty() ? nullptr : &m_impl->clips.back());
}

bool Renderer::isVisible(const Rect& worldRect) const {
    const int h = height();
    SDL_FRect box{worldRect.minX(), static_cast<float>(h) - worldRect.maxY(), worldRect.size.width,
                  worldRect.size.height};
    SDL_FRect area{0, 0, static_cast<float>(width()), static_cast<float>(h)};
    if (!m_impl->clips.empty()) {
        const SDL_Rect& c = m_impl->clips.back();
        area = SDL_FRect{static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.w),
                         static_cast<float>(c.h)};
    }
    return box.x < area.x + area.w && box.x + box.w > area.x && box.y < area.y + area.h &&
           box.y + box.h > area.y;
}

void Renderer::present() {
    if (m_impl->keepNext && m_impl->window) {
        m_impl->kept = m_impl->readTarget();
        m_impl->keptValid = true;
    }
    m_impl->keepNext = false;
    SDL_RenderPresent(m_impl->renderer);
}

void Renderer::keepNextFrame() { m_impl->keepNext = true; }

std::vector<uint8_t> Renderer::Impl::readTarget() {
    if (clearPending) clearNow();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    if (pixels.empty()) return pixels;
    // The clip would limit the read on some back ends.
    SDL_RenderSetClipRect(renderer, nullptr);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) pixels.clear();
    if (!clips.empty()) SDL_RenderSetClipRect(renderer, &clips.back());
    return pixels;
}

std::vector<uint8_t> Renderer::readPixels() const {
    if (m_impl->keptValid) return m_impl->kept;
    return m_impl->readTarget();
}

namespace {

// A surface over the frame's pixels, freed with its owner's vector.
struct FrameSurface {
    std::vector<uint8_t> pixels;
    SDL_Surface* surface = nullptr;
    explicit FrameSurface(std::vector<uint8_t> p, int w, int h) : pixels(std::move(p)) {
        if (!pixels.empty())
            surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    }
    ~FrameSurface() {
        if (surface) SDL_FreeSurface(surface);
    }
};

}  // namespace

bool Renderer::savePng(const std::string& path) const {
    render::ensureImage();
    FrameSurface frame(readPixels(), width(), height());
    return frame.surface && IMG_SavePNG(frame.surface, path.c_str()) == 0;
}

bool Renderer::saveJpeg(const std::string& path, int quality) const {
    render::ensureImage();
    FrameSurface frame(readPixels(), width(), height());
    return frame.surface && IMG_SaveJPG(frame.surface, path.c_str(), std::clamp(quality, 1, 100)) == 0;
}

void* Renderer::nativeHandle() const { return m_impl->renderer; }

}  // namespace engine
