// The off-screen SDL device as a whole: whole frames of clears, clips and
// quads of every kind come out as SDL's software renderer draws them; render
// targets are drawn into, read back and drawn from; textures outlive the
// devices that drew them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/platform/RenderTarget.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

using engine::Color4;
using engine::Image;
using engine::QuadCorner;
using engine::Vec2;

namespace {

constexpr int kW = 64, kH = 48;

Image randomImage(std::mt19937& rng, int w, int h) {
    Image image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const unsigned v = rng() % 256;
        // Alphas mostly clear or solid, as in real images.
        image.pixels[i] = static_cast<uint8_t>(i % 4 != 3 ? v : v < 80 ? 0 : v < 160 ? 255 : v);
    }
    return image;
}

// SDL's software renderer doing everything itself: what the device must match.
struct Reference {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ~Reference() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Texture* texture(const Image& image) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image.width,
                                           image.height);
        SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    }
    void clear(const Color4& c) {
        SDL_Rect clip;
        SDL_RenderGetClipRect(renderer, &clip);
        const bool clipped = SDL_RenderIsClipEnabled(renderer);
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer);
        if (clipped) SDL_RenderSetClipRect(renderer, &clip);
    }
    void draw(SDL_Texture* t, const QuadCorner q[4]) {
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = SDL_Vertex{SDL_FPoint{q[i].position.x, q[i].position.y},
                              SDL_Color{q[i].color.r, q[i].color.g, q[i].color.b, q[i].color.a},
                              SDL_FPoint{q[i].uv.x, q[i].uv.y}};
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer, t, v, 4, indices, 6);
    }
    std::vector<uint8_t> pixels() const {
        const auto* p = static_cast<const uint8_t*>(surface->pixels);
        return std::vector<uint8_t>(p, p + static_cast<size_t>(kW) * kH * 4);
    }
};

}  // namespace

TEST(SoftwareDevice, WholeFramesMatchSdlsSoftwareRenderer) {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto device = engine::makeSdlOffscreenDevice(kW, kH);
    ASSERT_TRUE(device);
    Reference reference;
    const Image images[3] = {randomImage(rng, 7, 5), randomImage(rng, 30, 30), randomImage(rng, 1, 1)};
    std::unique_ptr<engine::DeviceTexture> ours[3];
    SDL_Texture* theirs[3];
    for (int i = 0; i < 3; ++i) ours[i] = device->makeTexture(images[i]), theirs[i] = reference.texture(images[i]);

    for (int frame = 0; frame < 60; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Color4 background(static_cast<uint8_t>(pick(0, 255)), 40, 90, static_cast<uint8_t>(pick(0, 1) * 255));
        device->clear(background);
        reference.clear(background);
        if (pick(0, 1)) {
            // A fill over everything right after the clear, which an opaque
            // one makes unnecessary.
            const Color4 c(200, 10, 10, static_cast<uint8_t>(pick(0, 2) * 127 + pick(0, 1)));
            const QuadCorner all[4] = {{{0, kH}, {}, c}, {{kW, kH}, {}, c}, {{kW, 0}, {}, c}, {{0, 0}, {}, c}};
            device->drawQuad(nullptr, all);
            reference.draw(nullptr, all);
        }
        for (int op = 0; op < 25; ++op) {
            if (pick(0, 5) == 0) {
                const engine::PixelRect clip{pick(-5, kW), pick(-5, kH), pick(0, kW), pick(0, kH)};
                const bool none = pick(0, 2) == 0;
                device->setClip(none ? nullptr : &clip);
                const SDL_Rect r{clip.x, clip.y, clip.width, clip.height};
                SDL_RenderSetClipRect(reference.renderer, none ? nullptr : &r);
                continue;
            }
            if (pick(0, 9) == 0) {  // a clear in the middle of a frame ignores the clip
                const Color4 c(10, 20, static_cast<uint8_t>(pick(0, 255)), 255);
                device->clear(c);
                reference.clear(c);
                continue;
            }
            // Whole-pixel rectangles (the fast paths), fractional ones, and
            // the odd loose quad SDL draws itself.
            QuadCorner q[4];
            const int kind = pick(0, 3);
            const float x0 = static_cast<float>(pick(-10, kW)) + (kind == 1 ? 0.5f : 0.0f);
            const float y0 = static_cast<float>(pick(-10, kH));
            const float x1 = x0 + static_cast<float>(pick(0, kW)), y1 = y0 + static_cast<float>(pick(0, kH));
            const Vec2 corners[4] = {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
            const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            Color4 color(255, 255, 255, 255);
            if (pick(0, 1)) color = Color4(static_cast<uint8_t>(pick(0, 255)), 200, 100, static_cast<uint8_t>(pick(0, 255)));
            for (int k = 0; k < 4; ++k) {
                q[k] = QuadCorner{corners[k], uvs[k], color};
                if (kind == 3) q[k].position = Vec2(static_cast<float>(pick(-5, kW + 5)), static_cast<float>(pick(-5, kH + 5)));
            }
            const int t = pick(-1, 2);
            device->drawQuad(t < 0 ? nullptr : ours[t].get(), q);
            reference.draw(t < 0 ? nullptr : theirs[t], q);
        }
        const Image got = device->readPixels();
        ASSERT_EQ(got.width, kW);
        ASSERT_EQ(got.height, kH);
        ASSERT_TRUE(got.pixels == reference.pixels());
    }
    for (SDL_Texture* t : theirs) SDL_DestroyTexture(t);
}

// A canvas is not written when made: it must still read, and draw, as
// transparent black, whatever the memory it was given held before.
TEST(SoftwareDevice, NewCanvasesAreTransparentBlack) {
    // Each round's canvases are likely to get the memory the last round
    // painted red and green.
    for (int round = 0; round < 3; ++round) {
        auto device = engine::makeSdlOffscreenDevice(64, 32);
        ASSERT_TRUE(device);
        const Image fresh = device->readPixels();
        EXPECT_TRUE(std::all_of(fresh.pixels.begin(), fresh.pixels.end(), [](uint8_t b) { return b == 0; }));

        // A quad over part of a fresh target leaves the rest of it clear,
        // and the target then draws clear where nothing was drawn.
        auto target = device->makeTarget(64, 32);
        ASSERT_TRUE(target);
        device->bindTarget(target.get());
        const Color4 green(0, 255, 0, 255);
        const QuadCorner corner[4] = {{{0, 2}, {}, green}, {{2, 2}, {}, green}, {{2, 0}, {}, green}, {{0, 0}, {}, green}};
        device->drawQuad(nullptr, corner);
        const Image inside = device->readPixels();
        EXPECT_EQ(inside.pixels[1], 255);
        EXPECT_EQ(inside.pixels[(10 * 64 + 10) * 4 + 3], 0) << "outside the quad";
        device->bindTarget(nullptr);
        const Color4 red(255, 0, 0, 255);
        const QuadCorner all[4] = {{{0, 32}, {}, red}, {{64, 32}, {}, red}, {{64, 0}, {}, red}, {{0, 0}, {}, red}};
        device->drawQuad(nullptr, all);
        const QuadCorner shown[4] = {{{0, 32}, {0, 1}, Color4()}, {{64, 32}, {1, 1}, Color4()},
                                     {{64, 0}, {1, 0}, Color4()}, {{0, 0}, {0, 0}, Color4()}};
        device->drawQuad(target.get(), shown);
        const Image out = device->readPixels();
        EXPECT_EQ(out.pixels[(10 * 64 + 10) * 4 + 0], 255) << "the target's clear part shows the red under it";
        EXPECT_EQ(out.pixels[(10 * 64 + 10) * 4 + 1], 0);
    }
}

TEST(SoftwareDevice, TargetsAreDrawnIntoReadBackAndDrawnFrom) {
    auto device = engine::makeSdlOffscreenDevice(8, 4);
    ASSERT_TRUE(device);
    const Color4 red(255, 0, 0, 255), blue(0, 0, 255, 255);
    device->clear(red);
    auto target = device->makeTarget(2, 2);
    ASSERT_TRUE(target);
    const engine::PixelRect clip{0, 0, 1, 1};
    device->setClip(&clip);
    device->bindTarget(target.get());
    EXPECT_EQ(device->width(), 2);
    device->clear(blue);
    // The clip was lifted by binding: the whole target turns green.
    const QuadCorner green[4] = {{{0, 2}, {}, Color4(0, 255, 0, 255)}, {{2, 2}, {}, Color4(0, 255, 0, 255)},
                                 {{2, 0}, {}, Color4(0, 255, 0, 255)}, {{0, 0}, {}, Color4(0, 255, 0, 255)}};
    device->drawQuad(nullptr, green);
    const Image inside = device->readPixels();
    ASSERT_EQ(inside.pixels.size(), 2u * 2 * 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inside.pixels[i * 4 + 1], 255) << "pixel " << i;
    device->drawQuad(target.get(), green);  // into itself: nothing happens

    device->bindTarget(nullptr);
    EXPECT_EQ(device->width(), 8);
    const QuadCorner shown[4] = {{{4, 4}, {0, 1}, Color4()}, {{6, 4}, {1, 1}, Color4()},
                                 {{6, 2}, {1, 0}, Color4()}, {{4, 2}, {0, 0}, Color4()}};
    device->drawQuad(target.get(), shown);
    const Image out = device->readPixels();
    auto at = [&](int x, int y) { return &out.pixels[(static_cast<size_t>(y) * 8 + x) * 4]; };
    EXPECT_EQ(at(0, 0)[0], 255) << "the output kept its red";
    EXPECT_EQ(at(5, 3)[1], 255) << "the target drawn as a texture";
    EXPECT_EQ(at(5, 3)[0], 0);
}

TEST(SoftwareDevice, TexturesMoveBetweenDevicesAndOutliveThem) {
    auto texture = engine::Texture::fromImage(Image{2, 2, std::vector<uint8_t>(16, 255)});
    ASSERT_TRUE(texture);
    const engine::DeviceTexture* first = nullptr;
    {
        auto a = engine::makeSdlOffscreenDevice(4, 4);
        first = texture->onDevice(*a);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(texture->onDevice(*a), first) << "made once per device";
        // A turned quad goes to SDL, which needs a texture of its own.
        const QuadCorner turned[4] = {{{2, 0}, {0, 1}, Color4()}, {{4, 2}, {1, 1}, Color4()},
                                      {{2, 4}, {1, 0}, Color4()}, {{0, 2}, {0, 0}, Color4()}};
        a->drawQuad(first, turned);
        EXPECT_EQ(a->readPixels().pixels[(2 * 4 + 2) * 4], 255);
    }
    // The first device is gone; its copy must not be used or freed twice.
    auto b = engine::makeSdlOffscreenDevice(4, 4);
    const engine::DeviceTexture* second = texture->onDevice(*b);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->deviceId(), b->id());
    EXPECT_EQ(engine::Texture::fromImage(Image{2, 2, std::vector<uint8_t>(15)}), nullptr) << "pixels short of the size";
}
