/*
 * Implements a graphics device that draws in main memory, either into its output canvas or into a
 * bound target's canvas. A quad of one colour is first offered to the quad rasterizer, which
 * writes the pixels directly; what it declines, and quads with differing corner colours, go to
 * SDL's software renderer over the same surface. Clears are only noted down, so whatever reads or
 * draws on a canvas must first flush the pending one or prove it invisible. Textures keep an SDL
 * copy per canvas, tied to that canvas's life, and presenting copies the output to the window.
 */
#include "platform/sdl/SoftwareDevice.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/DeviceTexture.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/RenderTarget.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/Image.h"

namespace engine {
namespace sdl {

// An RGBA surface with SDL's software renderer over it. A clear waits for
// the next drawing: when that is an opaque quad over the whole surface, the
// clear is not needed at all.
struct Canvas {
    // Not written when made: a new canvas is transparent black as a pending
    // clear, so a first frame that covers it all (as every scene's does) is
    // the first write, and a buffer the allocator hands back used costs no
    // zeroing either.
    struct FreePixels {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<void, FreePixels> pixels;
    SDL_Surface* surface = nullptr;
    // Draws into the surface above, so the destructor takes it down first, then the surface, and
    // the pixel buffer goes last as a member.
    SDL_Renderer* renderer = nullptr;
    // Expires with the renderer, which frees the SDL textures made for it.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    bool clearPending = true;
    Color4 clearColor{0, 0, 0, 0};

    static std::unique_ptr<Canvas> make(int width, int height) {
        // SDL takes the pitch, width * 4, as an int: a width of 536870911 still gives 2147483644,
        // one more would overflow.
        if (width <= 0 || height <= 0 || width > INT_MAX / 4) return nullptr;
        auto canvas = std::make_unique<Canvas>();
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        // Dividing back gives the height again only if the product did not wrap around size_t.
        if (bytes / 4 / static_cast<size_t>(width) != static_cast<size_t>(height)) return nullptr;
        canvas->pixels.reset(std::malloc(bytes));
        if (!canvas->pixels) return nullptr;
        canvas->surface = SDL_CreateRGBSurfaceWithFormatFrom(canvas->pixels.get(), width, height, 32, width * 4,
                                                             SDL_PIXELFORMAT_RGBA32);
        if (!canvas->surface) return nullptr;
        // Copied out as it is, never blended, when shown in a window.
        SDL_SetSurfaceBlendMode(canvas->surface, SDL_BLENDMODE_NONE);
        canvas->renderer = SDL_CreateSoftwareRenderer(canvas->surface);
        if (!canvas->renderer) return nullptr;
        // Applies to untextured quads; textures carry a blend mode of their own, set when they are
        // made.
        SDL_SetRenderDrawBlendMode(canvas->renderer, SDL_BLENDMODE_BLEND);
        return canvas;
    }
    ~Canvas() {
        // Expires first, so that a texel source destroyed later sees its SDL texture as already
        // gone and does not free it twice.
        life.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    PixelPlane plane() const { return {static_cast<uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch}; }
    void flushClear() {
        if (!clearPending) return;
        clearPending = false;
        // As SDL clears: the whole surface, whatever its clip.
        SDL_Rect clip;
        SDL_GetClipRect(surface, &clip);
        // With a null rectangle SDL_FillRect fills only the surface's clip rectangle, so the clip
        // is lifted for the fill and put back after it.
        SDL_SetClipRect(surface, nullptr);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, clearColor.r, clearColor.g, clearColor.b, clearColor.a));
        SDL_SetClipRect(surface, &clip);
    }
};

namespace {

// What the device draws from: pixels for the fast paths, and SDL textures of
// them for the quads SDL draws itself, one per canvas that needed one.
class TexelSource {
public:
    // Destroys just the copies whose canvas still lives; the others were freed along with their
    // renderer.
    virtual ~TexelSource() {
        for (const Copy& c : m_copies)
            if (c.life.lock()) SDL_DestroyTexture(c.texture);
    }
    virtual PixelPlane texels() const = 0;
    // Finds or makes the copy for this canvas, since an SDL texture works only with the renderer
    // that made it. The result stays owned by this source or the renderer; null means SDL could
    // not create it.
    SDL_Texture* sdlTexture(Canvas& canvas) const {
        const PixelPlane p = texels();
        // An expired entry locks to null, which never equals the life of an existing canvas, so a
        // new canvas cannot pick up a dead texture.
        for (const Copy& c : m_copies)
            if (c.life.lock() == canvas.life) {
                // A target may have been drawn into since the last use, so its pixels are uploaded
                // again at each such draw. A plain texture is uploaded once.
                if (changes()) SDL_UpdateTexture(c.texture, nullptr, p.pixels, p.pitch);
                return c.texture;
            }
        SDL_Texture* t = SDL_CreateTexture(canvas.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.width, p.height);
        if (!t) return nullptr;
        SDL_UpdateTexture(t, nullptr, p.pixels, p.pitch);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        // Drops entries of destroyed canvases whenever one is added, so the list does not grow as
        // targets come and go.
        m_copies.erase(std::remove_if(m_copies.begin(), m_copies.end(), [](const Copy& c) { return c.life.expired(); }),
                       m_copies.end());
        m_copies.push_back(Copy{canvas.life, t});
        return t;
    }

protected:
    // True for pixels that change between draws (a target's).
    virtual bool changes() const { return false; }

private:
    struct Copy {
        std::weak_ptr<int> life;
        SDL_Texture* texture;
    };
    mutable std::vector<Copy> m_copies;
};

// Borrows the image instead of copying it: the image must outlive the texture and keep its pixels
// unchanged, or the SDL copies would no longer match what the rasterizer reads.
class SoftwareTexture : public DeviceTexture, public TexelSource {
public:
    SoftwareTexture(uint64_t device, const Image& image) : DeviceTexture(device, image.width, image.height), m_image(image) {}
    PixelPlane texels() const override {
        return {const_cast<uint8_t*>(m_image.pixels.data()), width(), height(), width() * 4};
    }

private:
    const Image& m_image;
};

class SoftwareTarget : public RenderTarget, public TexelSource {
public:
    SoftwareTarget(uint64_t device, std::unique_ptr<Canvas> canvas)
        : RenderTarget(device, canvas->surface->w, canvas->surface->h), m_canvas(std::move(canvas)) {}
    ~SoftwareTarget() override = default;
    Canvas& canvas() { return *m_canvas; }
    bool drawsInto(const Canvas& canvas) const { return m_canvas.get() == &canvas; }
    PixelPlane texels() const override {
        // A target cleared but not yet drawn into has stale or unwritten pixels until this runs.
        m_canvas->flushClear();
        return m_canvas->plane();
    }

protected:
    bool changes() const override { return true; }

private:
    std::unique_ptr<Canvas> m_canvas;
};

bool sameColour(const QuadCorner corners[4]) {
    for (int i = 1; i < 4; ++i)
        if (!(corners[i].color == corners[0].color)) return false;
    return true;
}

}  // namespace

std::unique_ptr<SoftwareDevice> SoftwareDevice::make(int width, int height, SDL_Window* window) {
    std::unique_ptr<Canvas> output = Canvas::make(width, height);
    if (!output) return nullptr;
    return std::unique_ptr<SoftwareDevice>(new SoftwareDevice(std::move(output), window));
}

SoftwareDevice::SoftwareDevice(std::unique_ptr<Canvas> output, SDL_Window* window)
    : m_output(std::move(output)), m_current(m_output.get()), m_window(window) {}

SoftwareDevice::~SoftwareDevice() = default;

// The size of whatever is bound now, so it changes with bindTarget.
int SoftwareDevice::width() const { return m_current->surface->w; }
int SoftwareDevice::height() const { return m_current->surface->h; }

std::unique_ptr<DeviceTexture> SoftwareDevice::makeTexture(const Image& image) {
    if (image.empty()) return nullptr;
    return std::make_unique<SoftwareTexture>(id(), image);
}

void SoftwareDevice::clear(const Color4& color) {
    // Nothing is written yet: of several clears in a row only the last colour is ever filled in.
    m_current->clearPending = true;
    m_current->clearColor = color;
}

void SoftwareDevice::drawQuad(const DeviceTexture* texture, const QuadCorner corners[4]) {
    Canvas& canvas = *m_current;
    const TexelSource* source = dynamic_cast<const TexelSource*>(texture);
    // Textures of another device or another kind are ignored without drawing. A null texture is
    // valid and means a plain coloured quad.
    if (texture && (!source || texture->deviceId() != id())) return;
    // A target is not drawn into itself.
    if (auto* target = dynamic_cast<const SoftwareTarget*>(texture); target && target->drawsInto(canvas)) return;
    float xy[8], uv[8];
    for (int i = 0; i < 4; ++i) {
        xy[2 * i] = corners[i].position.x, xy[2 * i + 1] = corners[i].position.y;
        uv[2 * i] = corners[i].uv.x, uv[2 * i + 1] = corners[i].uv.y;
    }
    const bool uniform = sameColour(corners);
    const Color4& color = corners[0].color;
    const PixelPlane target = canvas.plane();
    if (canvas.clearPending) {
        // The clear may be dropped only if no old pixel can show through: no texture, one opaque
        // colour, no clip and every pixel covered. A single pixel left out would keep what was
        // there before the clear.
        if (!source && uniform && color.a == 255 && !m_clipped && QuadRasterizer::fillCovers(target, xy))
            canvas.clearPending = false;
        else
            canvas.flushClear();
    }
    if (uniform) {
        PixelBox clip{0, 0, target.width, target.height};
        // Turns a size into an exclusive end: x 10 with width 5 becomes the columns [10, 15).
        if (m_clipped) clip = PixelBox{m_clip.x, m_clip.y, m_clip.x + m_clip.width, m_clip.y + m_clip.height};
        // False means nothing was drawn, so falling through to SDL cannot blend the quad twice.
        if (!source && m_rasterizer.fill(target, clip, xy, color)) return;
        if (source && m_rasterizer.copy(target, clip, source->texels(), xy, uv, color)) return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (source && !(sdlTexture = source->sdlTexture(canvas))) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex{SDL_FPoint{xy[2 * i], xy[2 * i + 1]},
                          SDL_Color{corners[i].color.r, corners[i].color.g, corners[i].color.b, corners[i].color.a},
                          SDL_FPoint{uv[2 * i], uv[2 * i + 1]}};
    // Splits the quad along the diagonal from corner 0 to corner 2, the same split the rasterizer
    // reproduces.
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(canvas.renderer, sdlTexture, v, 4, indices, 6);
}

// Kept twice, in m_clip for the rasterizer and in the current renderer for SDL, so both paths cut
// alike. Null removes the clip.
void SoftwareDevice::setClip(const PixelRect* rect) {
    m_clipped = rect != nullptr;
    if (rect) m_clip = *rect;
    const SDL_Rect r = rect ? SDL_Rect{rect->x, rect->y, rect->width, rect->height} : SDL_Rect{};
    SDL_RenderSetClipRect(m_current->renderer, rect ? &r : nullptr);
}

std::unique_ptr<RenderTarget> SoftwareDevice::makeTarget(int width, int height) {
    std::unique_ptr<Canvas> canvas = Canvas::make(width, height);
    if (!canvas) return nullptr;
    return std::make_unique<SoftwareTarget>(id(), std::move(canvas));
}

// Null goes back to the output, and a target of another device changes nothing. The device keeps
// only a pointer to the canvas, so a target must stay alive while bound.
void SoftwareDevice::bindTarget(RenderTarget* target) {
    auto* own = dynamic_cast<SoftwareTarget*>(target);
    if (target && (!own || target->deviceId() != id())) return;
    // Called for the old canvas and again for the new one, as each renderer holds its own clip; no
    // clip survives a change of target.
    setClip(nullptr);
    m_current = own ? &own->canvas() : m_output.get();
    setClip(nullptr);
}

// Reads the bound target if there is one, else the output, and packs the rows without padding.
Image SoftwareDevice::readPixels() {
    Canvas& canvas = *m_current;
    canvas.flushClear();
    Image image;
    image.width = canvas.surface->w;
    image.height = canvas.surface->h;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width * 4],
                    static_cast<const uint8_t*>(canvas.surface->pixels) + static_cast<size_t>(y) * canvas.surface->pitch,
                    static_cast<size_t>(image.width) * 4);
    return image;
}

void SoftwareDevice::present() {
    if (!m_window) return;
    // Presents the output even while a target is bound, and a frame that was only cleared still
    // has to be filled in.
    m_output->flushClear();
    // Fetched at each present, because resizing the window invalidates the earlier surface.
    SDL_Surface* shown = SDL_GetWindowSurface(m_window);
    if (!shown) return;
    SDL_Surface* frame = m_output->surface;
    if (shown->w == frame->w && shown->h == frame->h) {
        SDL_BlitSurface(frame, nullptr, shown, nullptr);
    } else {
        // A resized window shows the frame letterboxed.
        const PixelRect fit = letterbox(frame->w, frame->h, shown->w, shown->h);
        SDL_Rect to{fit.x, fit.y, fit.width, fit.height};
        SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
        SDL_BlitScaled(frame, nullptr, shown, &to);
    }
    SDL_UpdateWindowSurface(m_window);
}

}  // namespace sdl

std::unique_ptr<GraphicsDevice> makeSdlOffscreenDevice(int width, int height) {
    return sdl::SoftwareDevice::make(width, height, nullptr);
}

}  // namespace engine
