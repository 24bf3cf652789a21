/*
 * Builds the image codec and the two caches together on first use, and answers the caches'
 * getInstance() calls with those same objects.
 */
#include "render/RenderServices.h"

#include <memory>

#include "engine/platform/ImageCodec.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace render {

namespace {

struct Services {
    std::unique_ptr<ImageCodec> codec = makeSdlImageCodec();
    TextureCache textures;
    SpriteFrameCache spriteFrames;
};

// Whichever accessor is called first builds the whole set; C++ runs this initializer once even
// when threads race to it.
Services& services() {
    static Services& s = *new Services();
    return s;
}

}  // namespace

ImageCodec& imageCodec() { return *services().codec; }
TextureCache& textures() { return services().textures; }
SpriteFrameCache& spriteFrames() { return services().spriteFrames; }

}  // namespace render

TextureCache* TextureCache::getInstance() { return &render::textures(); }
SpriteFrameCache* SpriteFrameCache::getInstance() { return &render::spriteFrames(); }

}  // namespace engine
