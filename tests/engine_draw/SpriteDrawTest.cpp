// Sprites and nine-slice sprites drawn headless: mirroring, tint and opacity,
// slicing, and sizes from textures and sprite sheets.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <utility>

#include "DrawHelpers.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

using namespace drawtest;
using engine::Vec2;

namespace {

// 40 x 40 in four colours, one per quadrant (top-left red, top-right green,
// bottom-left blue, bottom-right white), so any mirroring or turn shows.
std::shared_ptr<engine::Texture> quadrants() {
    // The lambda gives the colour of each pixel, with y counted down from the top row, so y < 20
    // is the upper half of the image.
    return makeTexture(40, 40, [](int x, int y) {
        return y < 20 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : kWhite);
    });
}

// One combination of mirroring and the colour expected in each corner as seen on the screen, not
// as stored in the image.
struct MirrorCase {
    bool flipX, flipY;
    Rgba topLeft, topRight, bottomLeft, bottomRight;
};

}  // namespace

TEST(SpriteDraw, MirroringSwapsTheImageOnTheSoftwareRenderer) {
    // Mirroring in x swaps the two columns of colours and mirroring in y swaps the two rows. Both
    // together exchange the diagonals, so red ends up at the bottom right, where white was.
    const MirrorCase cases[] = {
        {false, false, kRed, kGreen, kBlue, kWhite},
        {true, false, kGreen, kRed, kWhite, kBlue},
        {false, true, kBlue, kWhite, kRed, kGreen},
        {true, true, kWhite, kBlue, kGreen, kRed},
    };
    // At its own size and scaled: the software renderer copies upright quads
    // by a separate path when they are scaled.
    for (float scale : {1.0f, 1.5f}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "flipX=" << c.flipX << " flipY=" << c.flipY << " scale=" << scale);
            // Each case gets an engine, scene and sprite of its own, so mirroring or scale set for
            // one case cannot carry over into the next.
            testsupport::HeadlessEngine engine(100, 100);
            engine::Sprite* s = engine::Sprite::createFromTexture(quadrants());
            s->setPosition(50, 50);
            s->setScale(scale);
            s->setMirroredX(c.flipX);
            s->setMirroredY(c.flipY);
            runScene({s});
            const Frame f = draw();
            // These are the centres of the quadrants, away from the edges where colours meet. The
            // 40-pixel sprite spans 30 to 70 at scale 1, giving 40 and 60; at scale 1.5 it spans
            // 20 to 80, giving 35 and 65. Column 5 is outside it either way.
            const int lo = static_cast<int>(50 - 10 * scale), hi = static_cast<int>(50 + 10 * scale);
            EXPECT_TRUE(f.at(lo, lo).near(c.topLeft)) << f.at(lo, lo);
            EXPECT_TRUE(f.at(hi, lo).near(c.topRight)) << f.at(hi, lo);
            EXPECT_TRUE(f.at(lo, hi).near(c.bottomLeft)) << f.at(lo, hi);
            EXPECT_TRUE(f.at(hi, hi).near(c.bottomRight)) << f.at(hi, hi);
            EXPECT_TRUE(f.at(5, 50).near(kBlack)) << "nothing drawn outside the sprite";
        }
    }
}

namespace {

// 9 x 9 with 3-pixel corners in four colours; edges and middle green.
std::shared_ptr<engine::Texture> cornered() {
    // Pixels 0 to 2 and 6 to 8 count as the borders on both axes, leaving 3 to 5 for the middle.
    // Because the four corners differ, a corner drawn in the wrong place shows up as the wrong
    // colour.
    return makeTexture(9, 9, [](int x, int y) {
        const bool left = x < 3, right = x >= 6, top = y < 3, bottom = y >= 6;
        if (top && left) return kRed;
        if (top && right) return kBlue;
        if (bottom && left) return kYellow;
        if (bottom && right) return kMagenta;
        return kGreen;
    });
}

// Expected result for one way of mirroring a slice 60 wide anchored at x = 100. Unmirrored it
// covers 100 to 160, so left is 100; mirrored in x it covers 40 to 100, so left is 40. Mirroring
// in y moves nothing, since the anchor is at half the height.
struct SliceCase {
    bool flipX, flipY;
    int left;  // screen x where the slice begins
    Rgba topLeft, topRight, bottomLeft, bottomRight;
};

}  // namespace

TEST(SpriteDraw, NineSliceKeepsCornersAndMirrorsAboutItsAnchor) {
    // Anchored at its left-middle point at x = 100: a mirrored slice reaches left.
    const SliceCase cases[] = {
        {false, false, 100, kRed, kBlue, kYellow, kMagenta},
        {true, false, 40, kBlue, kRed, kMagenta, kYellow},
        {false, true, 100, kYellow, kMagenta, kRed, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX=" << c.flipX << " flipY=" << c.flipY);
        testsupport::HeadlessEngine engine(200, 100);
        auto* slice = new engine::NineSliceSprite();
        slice->autorelease();
        // No insets are set in this test, so the 3-pixel corners checked below must come from what
        // the slice chooses for a 9 x 9 texture.
        slice->setTexture(cornered(), "cornered");
        slice->setSize(engine::Size(60, 30));
        slice->setAnchorPoint(Vec2(0, 0.5f));
        slice->setPosition(100, 50);  // screen rows 35 to 65
        slice->setMirroredX(c.flipX);
        slice->setMirroredY(c.flipY);
        runScene({slice});
        const Frame f = draw();
        // The slice fills 60 columns from c.left to c.left + 59, and rows 35 to 64. The samples
        // lie one pixel in from each outer edge, well inside a 3-pixel corner: columns 101 and 158
        // for a slice starting at 100, rows 36 and 63.
        const int l = c.left + 1, r = c.left + 58;
        EXPECT_TRUE(f.at(l, 36).near(c.topLeft)) << f.at(l, 36);
        EXPECT_TRUE(f.at(r, 36).near(c.topRight)) << f.at(r, 36);
        EXPECT_TRUE(f.at(l, 63).near(c.bottomLeft)) << f.at(l, 63);
        EXPECT_TRUE(f.at(r, 63).near(c.bottomRight)) << f.at(r, 63);
        // Corners keep their 3 pixels; the edges between them stretch.
        EXPECT_TRUE(f.at(c.left + 5, 36).near(kGreen)) << f.at(c.left + 5, 36);
        EXPECT_TRUE(f.at(c.left + 30, 50).near(kGreen)) << f.at(c.left + 30, 50);
        // The sample is taken where the slice would be if it were mirrored the other way: 70 lies
        // within 40 to 100, and 130 within 100 to 160. Black there shows that the slice has moved
        // rather than only swapped its picture.
        const int outside = c.left == 100 ? 70 : 130;
        EXPECT_TRUE(f.at(outside, 50).near(kBlack)) << "the slice stands on its side of the anchor";
    }
}

// Mirrored slices at fractional sizes and places used to leave hairline gaps
// between their quads on the software renderer (seen in the chain list's
// reading bars).
TEST(SpriteDraw, MirroredNineSliceLeavesNoSeams) {
    // The first three heights keep the whole slice in the window. At y = 20 its lower half, 34.08
    // high, runs past the bottom edge, so a slice cut off by the window is covered too.
    for (const float y : {200.0f, 201.0f, 202.0f, 20.0f}) {
        for (const bool flipX : {false, true}) {
            SCOPED_TRACE(testing::Message() << "y=" << y << " flipX=" << flipX);
            testsupport::HeadlessEngine engine(200, 400);
            auto* slice = new engine::NineSliceSprite();
            slice->autorelease();
            // With a texture of one colour, every quad of the slice is green, so any other colour
            // inside it can only be a gap.
            slice->setTexture(makeTexture(60, 60, [](int, int) { return kGreen; }), "green");
            slice->setSize(engine::Size(150, 68.16f));
            // Anchored at its left edge; mirrored, it reaches to the left,
            // here from the window's right edge, so that its unmirrored
            // rectangle lies wholly outside the window.
            slice->setAnchorPoint(Vec2(0, 0.5f));
            slice->setPosition(flipX ? 200.0f : 10.0f, y);
            slice->setMirroredX(flipX);
            slice->setMirroredY(true);
            runScene({slice});
            const Frame f = draw();
            // Scene y runs upwards and screen rows downwards, hence 400 - y; 34.08 is half the
            // height. Rows the slice covers only in part are left out. For y = 200 the edges are
            // 165.92 and 234.08, so rows 166 to 233 are checked; for y = 20 the last row would be
            // 413 and is held to 399.
            const int top = std::max(0, static_cast<int>(400 - y - 34.08f) + 1);
            const int bottom = std::min(399, static_cast<int>(400 - y + 34.08f) - 1);
            // Column 100 is inside the slice both ways, which covers 10 to 160 or, mirrored, 50 to
            // 200. Going down it crosses the joins between the upper, middle and lower quads.
            for (int row = top; row <= bottom; ++row)
                ASSERT_TRUE(f.at(100, row).near(kGreen)) << "row " << row << ": " << f.at(100, row);
        }
    }
}

TEST(SpriteDraw, TintAndOpacityReachThePixels) {
    // The texture is white, so the expected colour is the tint scaled by opacity / 255. Blue at
    // opacity 128 over black gives 255 * 128 / 255 = 128 in the blue channel.
    struct Case {
        engine::Color3 tint;
        uint8_t opacity;
        Rgba expected;  // over black
    };
    const Case cases[] = {
        {{255, 255, 255}, 255, kWhite},
        {{255, 128, 0}, 255, {255, 128, 0, 255}},
        {{255, 255, 255}, 128, {128, 128, 128, 255}},
        {{0, 0, 255}, 128, {0, 0, 128, 255}},
        {{255, 255, 255}, 0, kBlack},
    };
    // The same table runs through both node types, as each must apply tint and opacity to what it
    // draws.
    for (bool slice : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (slice ? "nine-slice" : "sprite") << " tint " << int(c.tint.r) << ","
                                            << int(c.tint.g) << "," << int(c.tint.b) << " opacity " << int(c.opacity));
            testsupport::HeadlessEngine engine(64, 64);
            std::shared_ptr<engine::Texture> white = makeTexture(4, 4, [](int, int) { return kWhite; });
            engine::Node* node;
            if (slice) {
                auto* n = new engine::NineSliceSprite();
                n->autorelease();
                n->setTexture(white, "white");
                n->setSize(engine::Size(40, 40));
                node = n;
            } else {
                node = engine::Sprite::createFromTexture(white);
                // Ten times 4 pixels makes the sprite 40 x 40, the same area the slice gets from
                // setSize.
                node->setScale(10);
            }
            node->setPosition(32, 32);
            node->setColor(c.tint);
            node->setOpacity(c.opacity);
            runScene({node});
            const Rgba got = draw().at(32, 32);
            EXPECT_TRUE(got.near(c.expected)) << "got " << got << ", expected " << c.expected;
        }
    }
}

TEST(SpriteDraw, SizesFollowTheContentScaleAndMissingImagesGiveEmptySprites) {
    testsupport::HeadlessEngine engine(64, 64);
    const std::string png = (engine.dataDir() / "img.png").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 6, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);

    // At a pixel scale of 2, two image pixels make one unit of size, so the 8 x 6 image gives a
    // sprite of 4 x 3.
    engine::Director::getInstance()->setPixelScale(2);
    engine::Sprite* sprite = engine::Sprite::create(png);
    EXPECT_EQ(sprite->getSize(), engine::Size(4, 3));
    EXPECT_EQ(engine::TextureCache::getInstance()->load(png), sprite->getTexture()) << "loaded once";
    EXPECT_EQ(sprite->getImageName(), png);

    // A missing image still yields a usable node rather than null: it has no texture and a size of
    // zero, and it can be placed in a scene and drawn.
    engine::Sprite* missing = engine::Sprite::create("no-such-image.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getSize(), engine::Size(0, 0));
    EXPECT_EQ(missing->getTexture(), nullptr);
    engine::NineSliceSprite* missingSlice = engine::NineSliceSprite::create("no-such-image.png");
    ASSERT_NE(missingSlice, nullptr);
    // The slice is given an area over the sampled point, so the black pixel there comes from the
    // lack of a texture and not from a size of zero.
    missingSlice->setSize(engine::Size(20, 20));
    missing->setPosition(32, 32);
    missingSlice->setPosition(32, 32);
    runScene({missing, missingSlice});
    EXPECT_TRUE(draw().at(32, 32).near(kBlack));
    engine::TextureCache::getInstance()->remove(png);
}

TEST(SpriteDraw, SheetFramesKeepTheirTurnAndTrimOffset) {
    testsupport::HeadlessEngine engine(100, 100);
    // Columns 0-39: a 40 x 40 blue frame. Columns 40-59: a 40 x 20 frame
    // (red left half, green right half) packed turned a quarter clockwise,
    // so red above green.
    const std::string png = (engine.dataDir() / "sheet.png").string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 60, 40, 32, SDL_PIXELFORMAT_RGBA32);
    // Paints one rectangle of the sheet in sheet pixels, with y counted from the top.
    auto fill = [&](int x, int y, int w, int h, Rgba c) {
        SDL_Rect r{x, y, w, h};
        SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    };
    fill(0, 0, 40, 40, kBlue);
    fill(40, 0, 20, 20, kRed);
    fill(40, 20, 20, 20, kGreen);
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    const std::string plist = (engine.dataDir() / "sheet.plist").string();
    // The stream is a temporary, destroyed at the end of this statement, which closes the file;
    // the whole list is therefore on disk before loadSheet reads it. For the turned frame the list
    // gives the upright size, 40 x 20, although it takes up 20 x 40 pixels of the sheet.
    std::ofstream(plist) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
 <key>turned.png</key><dict><key>frame</key><string>{{40,0},{40,20}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceSize</key><string>{40,20}</string></dict>
 <key>trimmed.png</key><dict><key>frame</key><string>{{0,0},{40,40}}</string><key>offset</key><string>{20,20}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{80,80}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)";

    auto* cache = engine::SpriteFrameCache::getInstance();
    // Either file missing makes the load fail. The second failure must not leave the list counted
    // as loaded, because the next call passes the same one and has to succeed.
    EXPECT_FALSE(cache->loadSheet("missing.plist", png));
    EXPECT_FALSE(cache->loadSheet(plist, "missing.png"));
    ASSERT_TRUE(cache->loadSheet(plist, png));

    engine::Sprite* turned = engine::Sprite::createFromFrame("turned.png");
    EXPECT_EQ(turned->getSize(), engine::Size(40, 20));
    turned->setPosition(50, 50);  // x 30..70, screen rows 40..60
    runScene({turned});
    Frame f = draw();
    // Turned back upright, the red that was on top in the sheet is on the left. The samples are
    // the centres of the two halves, x 30 to 50 and 50 to 70.
    EXPECT_TRUE(f.at(40, 50).near(kRed)) << f.at(40, 50);
    EXPECT_TRUE(f.at(60, 50).near(kGreen)) << f.at(60, 50);

    // Trimmed: the 40 x 40 pixels sit in the top-right quarter of the 80 x 80 original.
    engine::Sprite* trimmed = engine::Sprite::createFromFrame("trimmed.png");
    EXPECT_EQ(trimmed->getSize(), engine::Size(80, 80));
    // The running scene stays and only its child is exchanged, so the next frame shows the trimmed
    // sprite alone.
    turned->removeFromParent();
    trimmed->setPosition(50, 50);  // x 10..90, screen rows 10..90
    engine::Director::getInstance()->getCurrentScene()->addChild(trimmed);
    f = draw();
    // The offset of 20,20 moves the pixels' centre right and up from the sprite's centre, to
    // screen point 70,30. They cover x 50 to 90 and rows 10 to 50, so 30,70 falls in the part that
    // was trimmed away and stays black.
    EXPECT_TRUE(f.at(70, 30).near(kBlue)) << f.at(70, 30);
    EXPECT_TRUE(f.at(30, 70).near(kBlack)) << f.at(30, 70);

    // Removing the sheet takes its frames out of the frame cache; the image is held under its own
    // path in the texture cache and is removed separately.
    cache->removeSheet(plist);
    EXPECT_EQ(cache->find("turned.png"), nullptr);
    engine::TextureCache::getInstance()->remove(png);
}

// A window draws only frames in which something shown changed: every change
// of a sprite's look must be reported, also when its size stays the same.
TEST(SpriteDraw, ChangesOfLookAskForTheNextFrame) {
    testsupport::HeadlessEngine engine(100, 100);
    auto* director = engine::Director::getInstance();
    // Both textures are 4 x 4, so exchanging them leaves the sprite's size alone and the new frame
    // must come from the change of texture itself.
    const auto red = makeTexture(4, 4, [](int, int) { return kRed; });
    const auto green = makeTexture(4, 4, [](int, int) { return kGreen; });
    engine::Sprite* sprite = engine::Sprite::createFromTexture(red);
    engine::NineSliceSprite* slice = engine::NineSliceSprite::create("none.png");
    slice->setTexture(red, "red");
    runScene({sprite, slice});
    director->setDrawPolicy(engine::Director::DrawPolicy::WhenChanged);
    // Draws the newly started scene once, so that the loop begins with nothing left to show.
    engine.frame();
    // The changes run in this order on the same two nodes, each on top of the earlier ones, so
    // each must differ from the state before it. The frame entry, for example, goes back to red
    // after the first entry made the sprite green.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"sprite texture", [&] { sprite->setTexture(green); }},
        {"sprite rectangle", [&] { sprite->setImageRect(engine::Rect(1, 1, 4, 4)); }},
        {"sprite frame", [&] { sprite->setFrame(std::make_shared<engine::SpriteFrame>(red, engine::Rect(0, 0, 4, 4))); }},
        {"sprite mirror", [&] { sprite->setMirroredX(true); }},
        {"slice texture", [&] { slice->setTexture(green, "green"); }},
        {"slice insets", [&] { slice->setInsets(1, 1, 1, 1); }},
        {"slice mirror", [&] { slice->setMirroredY(true); }},
    };
    for (const auto& [what, change] : changes) {
        const unsigned long before = director->getDrawnFrameCount();
        // This frame must not be drawn. Without that check, a node asking for a frame every time
        // would pass the count below even if the change itself went unreported.
        engine.frame();
        EXPECT_EQ(director->getDrawnFrameCount(), before) << what << ": nothing changed yet";
        change();
        engine.frame();
        EXPECT_EQ(director->getDrawnFrameCount(), before + 1) << what;
    }
}
