// Sprite-sheet plists as read from the resource folders, against a texture
// that exists.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/Files.h"
#include "engine/Object.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace {

const char* const kPlist = "sheet.plist";
const char* const kTexture = "sheet.png";
// Names the seeds define, so that mutations of them are looked up.
const char* const kNames[] = {"judge_right.png", "indicator_0.png", "a", ""};

engine::Texture* g_texture = nullptr;

void checkFrames() {
    for (const char* name : kNames) {
        if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            FUZZ_CHECK(frame->getTexture() == g_texture);
            FUZZ_CHECK(frame->getName() == name);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineContext();
    engine::Files* files = engine::Files::getInstance();
    files->setResourceRoot(fuzz::scratchDirectory());
    files->setSearchPaths({});
    const uint8_t pixels[4 * 4 * 4] = {};
    g_texture = engine::Texture::createFromRgba(pixels, 4, 4);
    engine::TextureCache::getInstance()->addTexture(g_texture, kTexture);
    engine::AutoreleasePool::drain();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(fuzz::scratchDirectory() + kPlist, std::string(reinterpret_cast<const char*>(data), size));
    auto* cache = engine::SpriteFrameCache::getInstance();

    // Loading the same sheet twice replaces every frame it defines.
    const bool loaded = cache->addSpriteFramesWithFile(kPlist, kTexture);
    engine::AutoreleasePool::drain();
    checkFrames();
    FUZZ_CHECK(cache->addSpriteFramesWithFile(kPlist, kTexture) == loaded);
    engine::AutoreleasePool::drain();
    checkFrames();

    if (size % 2)
        cache->removeSpriteFramesFromFile(kPlist);
    else
        cache->removeAll();
    for (const char* name : kNames) FUZZ_CHECK(cache->getSpriteFrameByName(name) == nullptr);
    engine::AutoreleasePool::drain();
    FUZZ_CHECK(engine::TextureCache::getInstance()->getTextureForKey(kTexture) == g_texture);
    return 0;
}
