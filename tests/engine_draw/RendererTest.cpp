// The renderer itself: y-up coordinates, nested clips, saving frames, and
// screen capture through the frame loop.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>

#include "DrawHelpers.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/ImageFile.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/ColorLayer.h"

using namespace drawtest;
using engine::Rect;
using engine::Vec2;

namespace {

void fill(engine::Renderer& r, const Rect& rect, const engine::Color4& c) {
    // The corners run from bottom-left through bottom-right and top-right to top-left, around the
    // edge, so the quad does not cross itself.
    const Vec2 corners[4] = {{rect.minX(), rect.minY()}, {rect.maxX(), rect.minY()}, {rect.maxX(), rect.maxY()},
                             {rect.minX(), rect.maxY()}};
    r.drawSolidQuad(corners, c);
}

}  // namespace

TEST(Renderer, WorldIsYUpAndClipsNest) {
    auto r = std::make_unique<engine::Renderer>(engine::makeSdlOffscreenDevice(100, 80));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width(), 100);
    EXPECT_EQ(r->height(), 80);
    r->clear(engine::Color4(0, 0, 0, 255));
    fill(*r, Rect(0, 0, 10, 10), engine::Color4(255, 0, 0, 255));  // bottom-left corner of the world
    // Rect takes position and size, so this clip covers x 20..80 and y 20..60.
    r->pushClip(Rect(20, 20, 60, 40));
    r->pushClip(Rect(50, 0, 100, 100));  // intersects to x 50..80, y 20..60
    // This rectangle spans x 10..30 and y 10..15, outside the combined clip; the next one, x
    // 60..65 and y 30..35, lies wholly within it.
    EXPECT_FALSE(r->isVisible(Rect(10, 10, 20, 5)));
    EXPECT_TRUE(r->isVisible(Rect(60, 30, 5, 5)));
    fill(*r, Rect(0, 0, 100, 80), engine::Color4(0, 255, 0, 255));
    r->popClip();
    r->popClip();
    // The rectangle lies below the outer clip too, which starts at y 20, so it becomes visible
    // only once both clips are gone.
    EXPECT_TRUE(r->isVisible(Rect(10, 10, 20, 5)));
    // Picture rows count from the top, so world y is about 80 minus the row: row 75 is world y 5,
    // and row 10 is world y 70.
    const Frame f{r->readPixels().pixels, 100};
    ASSERT_EQ(f.pixels.size(), 100u * 80 * 4);
    EXPECT_TRUE(f.at(5, 75).near(kRed)) << "world (5, 5) is near the bottom of the picture";
    EXPECT_TRUE(f.at(65, 40).near(kGreen)) << "inside both clips";
    EXPECT_TRUE(f.at(30, 40).near(kBlack)) << "inside the outer clip only";
    EXPECT_TRUE(f.at(65, 10).near(kBlack)) << "above the clips (world y 70)";
    EXPECT_TRUE(f.at(65, 65).near(kBlack)) << "below the clips (world y 15)";
}

TEST(Renderer, SavesFramesAndReportsFailure) {
    testsupport::HeadlessEngine engine(64, 48);
    engine::Renderer* r = engine.renderer();
    r->clear(engine::Color4(0, 0, 255, 255));
    const auto dir = engine.dataDir();
    for (bool jpeg : {false, true}) {
        const std::string good = (dir / (jpeg ? "f.jpg" : "f.png")).string();
        // The same file name under a missing folder, so that the path, not the format, is what
        // makes the write fail.
        const std::string bad = (dir / "no-such-dir" / (jpeg ? "f.jpg" : "f.png")).string();
        const auto format = jpeg ? engine::ImageCodec::Format::Jpeg : engine::ImageCodec::Format::Png;
        EXPECT_TRUE(engine::writeImageFile(r->readPixels(), good, format));
        EXPECT_FALSE(engine::writeImageFile(r->readPixels(), bad, format));
        SDL_Surface* back = IMG_Load(good.c_str());
        ASSERT_NE(back, nullptr) << good;
        // Only the size is compared, which holds for both formats; JPEG need not return the exact
        // colours.
        EXPECT_EQ(back->w, 64);
        EXPECT_EQ(back->h, 48);
        SDL_FreeSurface(back);
    }
}

TEST(ScreenCapture, SavesAfterTheNextFrameAndCallsBackOnTheMainThread) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "writable" : "missing folder");
        // Each round gets its own engine, set up before the scene and the capture that use it.
        testsupport::HeadlessEngine engine(64, 64);
        runScene({engine::ColorLayer::create(engine::Color4(255, 0, 0, 255))});
        const std::string name = succeeds ? "shot.jpg" : "no-such-dir/shot.jpg";
        int calls = 0;
        // Starts as the opposite of what is expected, so the check below passes only if the
        // callback sets it.
        bool ok = !succeeds;
        std::string path;
        engine::captureScreen(
            [&](bool s, const std::string& p) {
                // The lambda writes to this round's locals by reference, so it has to run before
                // the round ends; the two frames below see to that.
                ++calls;
                ok = s;
                path = p;
            },
            name);
        EXPECT_EQ(calls, 0) << "nothing before the frame is drawn";
        engine.frame();
        engine.frame();
        // Exactly one call after two frames: a callback repeated on the second would fail here as
        // well.
        ASSERT_EQ(calls, 1);
        EXPECT_EQ(ok, succeeds);
        // The callback gets the full path even when saving fails.
        EXPECT_EQ(path, engine::Files::getInstance()->getWritableFolder() + name);
        const auto events = engine.events("capture");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].field("ok"), succeeds ? "true" : "false");
        EXPECT_EQ(events[0].field("path"), path);
        if (!succeeds) continue;
        SDL_Surface* shot = IMG_Load(path.c_str());
        ASSERT_NE(shot, nullptr);
        // A loaded JPEG need not have four channels, so the pixels are converted first; after that
        // p[0] is red and p[1] green.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
        // The pixel at (32, 32), the middle of the picture. Rows are stepped by pitch, which may
        // exceed width times four.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + 32 * rgba->pitch + 32 * 4;
        // The limits leave room for JPEG loss, as pure red need not come back as exactly 255, 0,
        // 0.
        EXPECT_GT(p[0], 230);
        EXPECT_LT(p[1], 25);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(shot);
    }
}
