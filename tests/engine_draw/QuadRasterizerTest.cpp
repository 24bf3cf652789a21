// The fast quad paths against SDL's software renderer itself: for thousands
// of generated quads (fractional, mirrored, turned, off the edges, clipped,
// tinted, faded, over translucent pixels) every pixel must come out the same.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/sdl/QuadRasterizer.h"

using engine::Color4;
using engine::sdl::PixelBox;
using engine::sdl::PixelPlane;
using engine::sdl::QuadRasterizer;

namespace {

constexpr int kW = 48, kH = 40;

struct Surface {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ~Surface() { SDL_FreeSurface(s); }
    PixelPlane plane() const { return {static_cast<uint8_t*>(s->pixels), s->w, s->h, s->pitch}; }
    std::vector<uint8_t> bytes() const {
        const auto* p = static_cast<const uint8_t*>(s->pixels);
        return std::vector<uint8_t>(p, p + static_cast<size_t>(s->pitch) * s->h);
    }
};

// A quad as the engine hands it over: four corners in target pixels (y
// down) and their texture coordinates.
struct Quad {
    std::array<float, 8> xy{};
    std::array<float, 8> uv{};
};

class Generator {
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return integer(0, 99) < percent; }
    uint8_t byte() { return static_cast<uint8_t>(integer(0, 255)); }
    // Whole pixels most of the time, as scene positions mostly are.
    float coordinate(int lo, int hi) {
        const float whole = static_cast<float>(integer(lo, hi));
        return chance(50) ? whole : whole + static_cast<float>(integer(0, 15)) / 16.0f;
    }
    // An alpha that is often clear or solid, like the pixels of real images.
    uint8_t alpha() {
        const int k = integer(0, 3);
        return k == 0 ? 0 : k == 1 ? 255 : byte();
    }
    Color4 color() {
        switch (integer(0, 3)) {
        case 0: return Color4(255, 255, 255, 255);
        case 1: return Color4(255, 255, 255, byte());
        case 2: return Color4(byte(), byte(), byte(), 255);
        default: return Color4(byte(), byte(), byte(), byte());
        }
    }
    void fill(SDL_Surface* s, bool opaque) {
        auto* p = static_cast<uint8_t*>(s->pixels);
        for (int i = 0; i < s->pitch * s->h; ++i) p[i] = (opaque && i % 4 == 3) ? 255 : (i % 4 == 3 ? alpha() : byte());
    }
    // An axis-aligned rectangle, its corners listed in one of the orders a
    // mirroring or quarter-turning transform produces, mapped onto a
    // rectangle of the texture (possibly mirrored or turned itself).
    Quad rectangle(int texW, int texH) {
        const float x0 = coordinate(-12, kW + 4), y0 = coordinate(-12, kH + 4);
        const float x1 = x0 + coordinate(0, kW), y1 = y0 + coordinate(0, kH);
        // Corners bottom-left, bottom-right, top-right, top-left (y down).
        std::array<std::array<float, 2>, 4> c = {{{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}};
        const int turn = integer(0, 3);
        std::rotate(c.begin(), c.begin() + turn, c.end());
        if (chance(30)) std::swap(c[1], c[3]);
        const float u0 = static_cast<float>(integer(0, texW - 1)) / static_cast<float>(texW);
        const float u1 = static_cast<float>(integer(1, texW)) / static_cast<float>(texW);
        const float v0 = static_cast<float>(integer(0, texH - 1)) / static_cast<float>(texH);
        const float v1 = static_cast<float>(integer(1, texH)) / static_cast<float>(texH);
        std::array<std::array<float, 2>, 4> t = {{{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}}};
        if (chance(25)) std::rotate(t.begin(), t.begin() + 1, t.end());  // a frame packed turned
        if (chance(25)) std::swap(t[0], t[1]), std::swap(t[2], t[3]);
        Quad q;
        for (int k = 0; k < 4; ++k) q.xy[2 * k] = c[k][0], q.xy[2 * k + 1] = c[k][1], q.uv[2 * k] = t[k][0],
                                    q.uv[2 * k + 1] = t[k][1];
        return q;
    }
    // Any quad: a turned rectangle, or four loose points.
    Quad loose() {
        Quad q;
        for (int k = 0; k < 4; ++k) {
            q.xy[2 * k] = coordinate(-8, kW + 8), q.xy[2 * k + 1] = coordinate(-8, kH + 8);
            q.uv[2 * k] = static_cast<float>(integer(0, 16)) / 16.0f;
            q.uv[2 * k + 1] = static_cast<float>(integer(0, 16)) / 16.0f;
        }
        return q;
    }
    PixelBox clip(SDL_Rect& rect, bool& clipped) {
        clipped = chance(40);
        if (!clipped) return PixelBox{0, 0, kW, kH};
        rect = SDL_Rect{integer(-4, kW), integer(-4, kH), integer(0, kW), integer(0, kH)};
        SDL_Rect inside;
        const SDL_Rect whole{0, 0, kW, kH};
        if (!SDL_IntersectRect(&rect, &whole, &inside)) return PixelBox{};
        return PixelBox{inside.x, inside.y, inside.x + inside.w, inside.y + inside.h};
    }

private:
    std::mt19937 m_rng;
};

void drawWithSdl(SDL_Renderer* r, SDL_Texture* texture, const Quad& q, const Color4& color) {
    SDL_Vertex v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = SDL_Vertex{SDL_FPoint{q.xy[2 * k], q.xy[2 * k + 1]}, SDL_Color{color.r, color.g, color.b, color.a},
                          SDL_FPoint{q.uv[2 * k], q.uv[2 * k + 1]}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(r, texture, v, 4, indices, 6);
}

struct Tally {
    int drawn = 0, declined = 0;
};

// Draws case `i` both ways and compares; false (with a message) on a difference.
::testing::AssertionResult sameAsSdl(Generator& gen, QuadRasterizer& fast, bool textured, bool rectangle, Tally& tally) {
    Surface reference, ours;
    gen.fill(reference.s, gen.chance(50));
    std::memcpy(ours.s->pixels, reference.s->pixels, static_cast<size_t>(reference.s->pitch) * kH);
    const std::vector<uint8_t> before = ours.bytes();
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(reference.s);
    // Small textures give long runs of one texel; large ones, texels side by side.
    const int texW = gen.integer(1, gen.chance(30) ? 4 : 40), texH = gen.integer(1, gen.chance(30) ? 4 : 40);
    Surface texels;  // kW x kH, of which the first texW x texH are the texture
    gen.fill(texels.s, false);
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, texW, texH, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < texH; ++y)
        std::memcpy(static_cast<uint8_t*>(image->pixels) + y * image->pitch,
                    static_cast<uint8_t*>(texels.s->pixels) + y * texels.s->pitch, static_cast<size_t>(texW) * 4);
    SDL_Texture* texture = textured ? SDL_CreateTextureFromSurface(r, image) : nullptr;
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    const Quad q = rectangle ? gen.rectangle(texW, texH) : gen.loose();
    const Color4 color = gen.color();
    SDL_Rect clipRect{};
    bool clipped = false;
    const PixelBox clip = gen.clip(clipRect, clipped);
    if (clipped) SDL_RenderSetClipRect(r, &clipRect);
    drawWithSdl(r, texture, q, color);

    const PixelPlane texturePlane{static_cast<uint8_t*>(image->pixels), texW, texH, image->pitch};
    const bool drawn = textured ? fast.copy(ours.plane(), clip, texturePlane, q.xy.data(), q.uv.data(), color)
                                : fast.fill(ours.plane(), clip, q.xy.data(), color);
    ++(drawn ? tally.drawn : tally.declined);
    const std::vector<uint8_t> want = reference.bytes(), got = ours.bytes();
    if (texture) SDL_DestroyTexture(texture);
    SDL_FreeSurface(image);
    SDL_DestroyRenderer(r);

    // Declined, the quad goes to SDL instead: nothing may have been drawn.
    if (!drawn && got != before) return ::testing::AssertionFailure() << "declined, but drew";
    if (!drawn) return ::testing::AssertionSuccess();
    for (size_t b = 0; b < want.size(); ++b)
        if (want[b] != got[b]) {
            const int px = static_cast<int>(b % static_cast<size_t>(reference.s->pitch)) / 4;
            const int py = static_cast<int>(b / static_cast<size_t>(reference.s->pitch));
            return ::testing::AssertionFailure()
                   << "pixel (" << px << ", " << py << ") channel " << b % 4 << ": SDL " << int(want[b]) << ", ours "
                   << int(got[b]) << "; quad xy {" << q.xy[0] << "," << q.xy[1] << " " << q.xy[2] << "," << q.xy[3]
                   << " " << q.xy[4] << "," << q.xy[5] << " " << q.xy[6] << "," << q.xy[7] << "} uv {" << q.uv[0]
                   << "," << q.uv[1] << " " << q.uv[2] << "," << q.uv[3] << " " << q.uv[4] << "," << q.uv[5] << " "
                   << q.uv[6] << "," << q.uv[7] << "} texture " << texW << "x" << texH << " colour ("
                   << int(color.r) << "," << int(color.g) << "," << int(color.b) << "," << int(color.a) << ")"
                   << (clipped ? " clipped" : "");
        }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(QuadRasterizer, DrawsWhatSdlDrawsPixelForPixel) {
    struct Case {
        const char* name;
        bool textured, rectangle;
        int minDrawnPercent;  // how many the fast path must take, so the comparison means something
    };
    const Case cases[] = {
        {"textured rectangles", true, true, 40},
        {"solid rectangles", false, true, 40},
        {"textured loose quads", true, false, 0},
        {"solid loose quads", false, false, 0},
    };
    Generator gen(20240611);
    QuadRasterizer fast;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tally tally;
        for (int i = 0; i < 1500; ++i) {
            ASSERT_TRUE(sameAsSdl(gen, fast, c.textured, c.rectangle, tally)) << "case " << i;
        }
        std::printf("%s: %d drawn, %d declined\n", c.name, tally.drawn, tally.declined);
        EXPECT_GE(tally.drawn * 100, c.minDrawnPercent * (tally.drawn + tally.declined))
            << tally.drawn << " drawn, " << tally.declined << " declined";
    }
}

// The sizes a game draws at: a whole-screen image is still drawn here and
// matches; a quad so large that SDL's int arithmetic would overflow is left
// to SDL.
TEST(QuadRasterizer, WholeScreenImagesMatchAndOverflowingSizesAreDeclined) {
    constexpr int w = 640, h = 1136;
    Generator gen(5);
    SDL_Surface* reference = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* image = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    gen.fill(reference, true);
    std::memcpy(ours->pixels, reference->pixels, static_cast<size_t>(reference->pitch) * h);
    gen.fill(image, false);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(reference);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(r, image);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Quad whole;
    whole.xy = {0, h, w, h, w, 0, 0, 0};
    whole.uv = {0, 1, 1, 1, 1, 0, 0, 0};
    const Color4 faded(255, 255, 255, 200);
    drawWithSdl(r, texture, whole, faded);
    QuadRasterizer fast;
    const PixelPlane target{static_cast<uint8_t*>(ours->pixels), w, h, ours->pitch};
    const PixelPlane texels{static_cast<uint8_t*>(image->pixels), w, h, image->pitch};
    ASSERT_TRUE(fast.copy(target, PixelBox{0, 0, w, h}, texels, whole.xy.data(), whole.uv.data(), faded));
    EXPECT_EQ(std::memcmp(ours->pixels, reference->pixels, static_cast<size_t>(ours->pitch) * h), 0);

    // A 640-wide image's last column times twice the area of a 1,800 x 1,800
    // quad is past what an int holds.
    Quad huge;
    huge.xy = {-600, 1500, 1200, 1500, 1200, -300, -600, -300};
    huge.uv = whole.uv;
    EXPECT_FALSE(fast.copy(target, PixelBox{0, 0, w, h}, texels, huge.xy.data(), huge.uv.data(), faded));
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(r);
    for (SDL_Surface* s : {reference, ours, image}) SDL_FreeSurface(s);
}
