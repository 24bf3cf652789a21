// The window's devices on SDL's dummy video driver: the renderer-backed one
// (given SDL's software renderer by name, as no GPU is here) and, without any
// renderer, drawing in software copied to the window at each present.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/platform/RenderTarget.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/Image.h"

using engine::Color4;
using engine::QuadCorner;

namespace {

// Every probe below is worked out against a frame of 40 by 30, so another size means redoing the
// clip, quad and letterbox numbers.
constexpr int kW = 40, kH = 30;

// Owns the hidden window. The devices are locals of the test bodies, so they are gone before
// TearDown() destroys the window they draw to.
class WindowDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver while the subsystem starts, so the hint has to come first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // Hints are process-wide: the renderer name one test chose is replaced here so that the
        // next does not inherit it.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        // TearDown() also runs after a failed SetUp(), when there may be no window yet.
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};

// Corners run bottom-left, bottom-right, top-right, top-left, with y growing downwards; texture
// coordinate (0, 0) belongs to the top-left corner.
void quad(QuadCorner q[4], float x0, float y0, float x1, float y1, const Color4& c) {
    q[0] = {{x0, y1}, {0, 1}, c};
    q[1] = {{x1, y1}, {1, 1}, c};
    q[2] = {{x1, y0}, {1, 0}, c};
    q[3] = {{x0, y0}, {0, 0}, c};
}

// Points at the four RGBA bytes of one pixel in rows stored from the top: (5, 5) in a frame 40
// wide starts at byte (5 * 40 + 5) * 4 = 820. The coordinates are not checked, so they must lie
// inside the image.
const uint8_t* at(const engine::Image& image, int x, int y) {
    return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
}

// Clears, clips, fills, textures and a target, on whatever device it is given.
void drawsAndReadsBack(engine::GraphicsDevice& device) {
    EXPECT_EQ(device.width(), kW);
    EXPECT_EQ(device.height(), kH);
    device.clear(Color4(0, 0, 255, 255));
    // Columns 0 to 19 let the red quad through; the blue of the clear stays visible from column 20
    // on.
    const engine::PixelRect clip{0, 0, 20, kH};
    device.setClip(&clip);
    QuadCorner q[4];
    quad(q, 0, 0, kW, kH, Color4(255, 0, 0, 255));
    device.drawQuad(nullptr, q);  // only the left half
    // Without lifting the clip, the texture at columns 30 to 35 and the target at 24 to 31 would
    // be cut away.
    device.setClip(nullptr);
    const engine::Image green{2, 2, {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}};
    auto texture = device.makeTexture(green);
    ASSERT_TRUE(texture);
    // White corners leave the texture's own green unchanged.
    quad(q, 30, 20, 36, 26, Color4(255, 255, 255, 255));
    device.drawQuad(texture.get(), q);

    auto target = device.makeTarget(8, 8);
    ASSERT_TRUE(target);
    device.bindTarget(target.get());
    EXPECT_EQ(device.width(), 8);
    device.clear(Color4(255, 255, 0, 255));
    // Read while the target is bound, hence 8 pixels wide; red without blue tells the target's
    // yellow from the frame's blue.
    const engine::Image inside = device.readPixels();
    ASSERT_EQ(inside.width, 8);
    EXPECT_EQ(at(inside, 4, 4)[0], 255);
    EXPECT_EQ(at(inside, 4, 4)[2], 0);
    // Drawing returns to the frame before the target serves as the source of a quad.
    device.bindTarget(nullptr);
    quad(q, 24, 2, 32, 10, Color4(255, 255, 255, 255));
    device.drawQuad(target.get(), q);

    const engine::Image frame = device.readPixels();
    ASSERT_EQ(frame.width, kW);
    ASSERT_EQ(frame.height, kH);
    EXPECT_EQ(at(frame, 5, 5)[0], 255) << "red inside the clip";
    // (25, 15) is right of the clip, left of the texture and below the target, so only the clear
    // has touched it.
    EXPECT_EQ(at(frame, 25, 15)[2], 255) << "blue outside it";
    EXPECT_EQ(at(frame, 25, 15)[0], 0);
    EXPECT_EQ(at(frame, 33, 23)[1], 255) << "the texture";
    EXPECT_EQ(at(frame, 28, 6)[0], 255) << "the target drawn as a texture";
    EXPECT_EQ(at(frame, 28, 6)[1], 255);
}

}  // namespace

TEST_F(WindowDeviceTest, RendererBackedDeviceDrawsClipsAndReadsTargets) {
    // The renderer is chosen when the device is made, so the hint must be set before that.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    auto device = engine::makeSdlWindowDevice(window);
    ASSERT_TRUE(device);
    drawsAndReadsBack(*device);
    device->present();
}

TEST_F(WindowDeviceTest, WithoutARendererTheFrameIsCopiedToTheWindowAtPresent) {
    auto device = engine::makeSdlWindowDevice(window);
    ASSERT_TRUE(device);
    drawsAndReadsBack(*device);
    device->present();
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(shown, nullptr);
    // The conversion gives bytes in the order R, G, B, A whatever the window's format. The copy is
    // ours to free; the window's surface belongs to the window.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    const auto* p = static_cast<const uint8_t*>(rgba->pixels);
    // Rows are stepped by pitch, which may be larger than four bytes a pixel; the offset of 2 on
    // the next line picks blue.
    EXPECT_EQ(p[5 * rgba->pitch + 5 * 4], 255) << "the window shows the frame";
    EXPECT_EQ(p[15 * rgba->pitch + 25 * 4 + 2], 255);
    SDL_FreeSurface(rgba);
}

TEST_F(WindowDeviceTest, AResizedWindowShowsTheFrameLetterboxed) {
    for (const char* renderer : {"software", ""}) {
        SCOPED_TRACE(*renderer ? "renderer-backed" : "drawn in software");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer);
        // The first pass leaves the window at 120 by 60, so the second has to shrink it before its
        // device is made.
        SDL_SetWindowSize(window, kW, kH);
        SDL_PumpEvents();
        auto device = engine::makeSdlWindowDevice(window);
        ASSERT_TRUE(device);
        // The width would allow a factor of 3 but the height only 2, so the picture becomes 80 by
        // 60 and leaves (120 - 80) / 2 = 20 columns on each side.
        SDL_SetWindowSize(window, 3 * kW, 2 * kH);  // maximised, say: twice the height, thrice the width
        SDL_PumpEvents();
        EXPECT_EQ(device->width(), kW) << "the frame keeps its size";
        EXPECT_EQ(device->height(), kH);
        device->clear(Color4(255, 0, 0, 255));
        QuadCorner q[4];
        quad(q, 0, 0, 10, 10, Color4(0, 255, 0, 255));  // the frame's top-left corner
        device->drawQuad(nullptr, q);
        const engine::Image frame = device->readPixels();
        ASSERT_EQ(frame.width, kW);
        EXPECT_EQ(at(frame, 2, 2)[1], 255);
        device->present();

        // Fetched afresh in each pass, as a resize invalidates an earlier window surface.
        SDL_Surface* shown = SDL_GetWindowSurface(window);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->w, 3 * kW);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_RGBA32, 0);
        ASSERT_NE(rgba, nullptr);
        auto pixel = [&](int x, int y) { return static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4; };
        // Scaled by 2 and centred: columns 20..99 show the frame, black bars beside it.
        EXPECT_EQ(pixel(10, 30)[0], 0) << "the left bar";
        EXPECT_EQ(pixel(110, 30)[0], 0) << "the right bar";
        EXPECT_EQ(pixel(60, 30)[0], 255) << "the frame";
        // (24, 4) maps back to frame pixel ((24 - 20) / 2, 4 / 2) = (2, 2), inside the green
        // corner; (24, 24) maps to (2, 12), below it.
        EXPECT_EQ(pixel(24, 4)[1], 255) << "its corner, scaled";
        EXPECT_EQ(pixel(24, 24)[1], 0);
        SDL_FreeSurface(rgba);
    }
}
