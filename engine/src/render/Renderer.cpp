#include "engine/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/SafeFiles.h"
#include "engine/Texture.h"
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

    std::vector<uint8_t> readTarget() const;
    // One quad in world coordinates (y up); no texture draws it solid.
    void drawQuad(SDL_Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color);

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
    SDL_SetRenderDrawColor(m_impl->renderer, c.r, c.g, c.b, c.a);
    // A clear covers the whole target, whatever clip is active.
    SDL_RenderSetClipRect(m_impl->renderer, nullptr);
    SDL_RenderClear(m_impl->renderer);
    if (!m_impl->clips.empty()) SDL_RenderSetClipRect(m_impl->renderer, &m_impl->clips.back());
}

void Renderer::drawTexturedQuad(Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color) {
    if (!texture) return;
    auto* native = static_cast<SDL_Texture*>(texture->nativeTextureFor(m_impl->renderer));
    if (native) m_impl->drawQuad(native, corners, uvs, color);
}

void Renderer::drawSolidQuad(const Vec2 corners[4], const Color4& color) {
    SDL_SetRenderDrawBlendMode(m_impl->renderer, SDL_BLENDMODE_BLEND);
    m_impl->drawQuad(nullptr, corners, nullptr, color);
}

void Renderer::Impl::drawQuad(SDL_Texture* texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4& color) {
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
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, texture, v, 4, indices, 6);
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

std::vector<uint8_t> Renderer::Impl::readTarget() const {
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

// An image is encoded into memory and then written by the engine's own file
// code: whole or not at all, never through a link, never into a FIFO.
struct MemoryOutput {
    std::string* bytes;
    size_t position = 0;
};

size_t memoryWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* out = static_cast<MemoryOutput*>(rw->hidden.unknown.data1);
    const size_t n = size * count;
    if (out->position + n > out->bytes->size()) out->bytes->resize(out->position + n);
    std::memcpy(&(*out->bytes)[out->position], data, n);
    out->position += n;
    return count;
}

Sint64 memorySeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* out = static_cast<MemoryOutput*>(rw->hidden.unknown.data1);
    const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(out->position)
                                                                             : static_cast<Sint64>(out->bytes->size());
    if (base + offset < 0) return -1;
    out->position = static_cast<size_t>(base + offset);
    return static_cast<Sint64>(out->position);
}

Sint64 memorySize(SDL_RWops* rw) { return static_cast<Sint64>(static_cast<MemoryOutput*>(rw->hidden.unknown.data1)->bytes->size()); }

size_t memoryRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

int memoryClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

// encode returns 0 on success, as SDL_image's savers do.
bool encodeToMemory(std::string& bytes, const std::function<int(SDL_RWops*)>& encode) {
    MemoryOutput output{&bytes};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = memorySize;
    rw->seek = memorySeek;
    rw->read = memoryRead;
    rw->write = memoryWrite;
    rw->close = memoryClose;
    rw->hidden.unknown.data1 = &output;
    const bool ok = encode(rw) == 0;
    SDL_RWclose(rw);
    return ok && !bytes.empty();
}

}  // namespace

bool Renderer::savePng(const std::string& path) const {
    render::ensureImage();
    FrameSurface frame(readPixels(), width(), height());
    std::string bytes;
    return frame.surface && encodeToMemory(bytes, [&](SDL_RWops* out) { return IMG_SavePNG_RW(frame.surface, out, 0); }) &&
           safefiles::replaceFile(path, bytes);
}

bool Renderer::saveJpeg(const std::string& path, int quality) const {
    render::ensureImage();
    FrameSurface frame(readPixels(), width(), height());
    std::string bytes;
    return frame.surface && encodeToMemory(bytes, [&](SDL_RWops* out) {
               return IMG_SaveJPG_RW(frame.surface, out, 0, std::clamp(quality, 1, 100));
           }) && safefiles::replaceFile(path, bytes);
}

void* Renderer::nativeHandle() const { return m_impl->renderer; }

}  // namespace engine
