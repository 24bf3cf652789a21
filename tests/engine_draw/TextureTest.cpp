// Textures from files: their size from the header at once, their pixels
// decoded in the background and waited for where they are needed; broken
// files give empty textures, never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DrawHelpers.h"
#include "engine/core/EngineContext.h"
#include "engine/platform/DeviceTexture.h"
#include "engine/platform/GraphicsDevice.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/RenderTarget.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "render/ImageSize.h"

using namespace drawtest;

namespace {

engine::Image gradient(int w, int h) {
    engine::Image image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 3);
    return image;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

TEST(ImageSize, ComesFromTheHeaderOfPngsAndJpegsOnly) {
    testsupport::HeadlessEngine engine(8, 8);
    engine::ImageCodec& codec = engine.context().images();
    const std::string png = codec.encode(gradient(37, 5), engine::ImageCodec::Format::Png);
    const std::string jpeg = codec.encode(gradient(21, 50), engine::ImageCodec::Format::Jpeg);
    // A progressive JPEG's frame header after an application segment.
    const std::string progressive("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC2\x00\x11\x08\x01\x2C\x02\x58", 17);
    struct Case {
        const char* name;
        std::string bytes;
        bool known;
        int width, height;
    };
    const Case cases[] = {
        {"png", png, true, 37, 5},
        {"jpeg", jpeg, true, 21, 50},
        {"progressive jpeg", progressive, true, 600, 300},
        {"png cut in its header", png.substr(0, 20), false, 0, 0},
        {"jpeg cut before its frame", jpeg.substr(0, 6), false, 0, 0},
        {"png of no pixels", png.substr(0, 16) + std::string(8, '\0'), false, 0, 0},
        {"neither", std::string("GIF89a\x01\x00\x01\x00", 10), false, 0, 0},
        {"nothing", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        int w = -1, h = -1;
        EXPECT_EQ(engine::render::readImageSize(c.bytes, w, h), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.name;
        }
    }
}

TEST(Texture, FilesDecodeInTheBackgroundToThePixelsTheCodecGives) {
    testsupport::HeadlessEngine engine(8, 8);
    engine::ImageCodec& codec = engine.context().images();
    const engine::Image picture = gradient(30, 12);
    const std::string png = codec.encode(picture, engine::ImageCodec::Format::Png);
    writeFile(engine.dataDir() / "picture.png", png);
    // The header is fine, the compressed pixels are cut off.
    writeFile(engine.dataDir() / "broken.png", png.substr(0, png.size() / 2));
    engine::Files::getInstance()->addSearchFolder(engine.dataDir().string());
    auto* cache = engine::TextureCache::getInstance();

    auto texture = cache->load("picture.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 30);
    EXPECT_EQ(texture->height(), 12);
    EXPECT_EQ(texture->image().pixels, picture.pixels);
    EXPECT_EQ(cache->load("picture.png"), texture) << "loaded once";

    auto broken = cache->load("broken.png");
    ASSERT_TRUE(broken) << "its header gives its size";
    EXPECT_EQ(broken->width(), 30);
    EXPECT_TRUE(broken->image().empty());
    engine::Sprite* sprite = engine::Sprite::create("broken.png");
    sprite->setPosition(4, 4);
    runScene({engine::ColorLayer::create(engine::Color4(0, 0, 255, 255)), sprite});
    EXPECT_EQ(sprite->getSize(), engine::Size(30, 12));
    EXPECT_TRUE(draw().at(4, 4).near(kBlue)) << "a texture without pixels draws nothing";

    // Dropped while its worker may still be decoding: the worker finishes on
    // its own, and the next load reads the file anew.
    cache->clear();
    broken.reset();
    texture.reset();
    auto again = cache->load("picture.png");
    again.reset();
    cache->clear();
}

// A device that cannot hold a texture (too large for it, out of memory) is
// asked once, not on every frame that draws it.
TEST(Texture, ADeviceThatRefusesItIsNotAskedAgain) {
    struct RefusingDevice : engine::GraphicsDevice {
        int asked = 0;
        int width() const override { return 8; }
        int height() const override { return 8; }
        std::unique_ptr<engine::DeviceTexture> makeTexture(const engine::Image&) override {
            ++asked;
            return nullptr;
        }
        void clear(const engine::Color4&) override {}
        void drawQuad(const engine::DeviceTexture*, const engine::QuadCorner[4]) override {}
        void setClip(const engine::PixelRect*) override {}
        std::unique_ptr<engine::RenderTarget> makeTarget(int, int) override { return nullptr; }
        void bindTarget(engine::RenderTarget*) override {}
        engine::Image readPixels() override { return {}; }
        void present() override {}
    };
    const auto texture = engine::Texture::fromImage(gradient(4, 4));
    RefusingDevice refusing, another;
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(texture->onDevice(refusing), nullptr);
    EXPECT_EQ(refusing.asked, 1);
    EXPECT_EQ(texture->onDevice(another), nullptr);
    EXPECT_EQ(another.asked, 1) << "another device is asked anew";
}

// The codec reads PNG and JPEG and nothing else: SDL_image would try every
// format it knows on any file, and its SVG reader leaks on a broken one.
TEST(ImageCodec, DecodesPngAndJpegOnly) {
    testsupport::HeadlessEngine engine(8, 8);
    engine::ImageCodec& codec = engine.context().images();
    const engine::Image picture = gradient(6, 4);
    for (const auto format : {engine::ImageCodec::Format::Png, engine::ImageCodec::Format::Jpeg}) {
        engine::Image back;
        ASSERT_TRUE(codec.decode(codec.encode(picture, format), back));
        EXPECT_EQ(std::make_pair(back.width, back.height), std::make_pair(6, 4));
        if (format == engine::ImageCodec::Format::Png) {
            EXPECT_EQ(back.pixels, picture.pixels);
        }
    }
    // A BMP of one red pixel, and the start of an SVG image.
    const std::string bmp("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
                          "\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\0\0\xff\0",
                          58);
    for (const std::string& other : {bmp, std::string("<svg xmlns='http://www.w3.org/2000/svg' width='4'")}) {
        engine::Image out{1, 1, {1, 2, 3, 4}};
        EXPECT_FALSE(codec.decode(other, out));
        EXPECT_EQ(out.pixels, (std::vector<uint8_t>{1, 2, 3, 4})) << "left as it was";
    }
}
