// Sprite-sheet plists as read from the resource folders, against a texture
// that exists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/files/Files.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace {

const char* const kPlist = "sheet.plist";
const char* const kTexture = "sheet.png";
// Names the seeds define, so that mutations of them are looked up.
const char* const kNames[] = {"judge_right.png", "indicator_0.png", "a", ""};

std::shared_ptr<engine::Texture> g_texture;

void checkFrames() {
    for (const char* name : kNames)
        if (auto frame = engine::SpriteFrameCache::getInstance()->find(name)) FUZZ_CHECK(frame->texture() == g_texture);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineContext();
    engine::Files* files = engine::Files::getInstance();
    files->setResourceRoot(fuzz::scratchDirectory());
    files->setSearchFolders({});
    g_texture = engine::Texture::fromImage(engine::Image{4, 4, std::vector<uint8_t>(4 * 4 * 4)});
    engine::TextureCache::getInstance()->insert(kTexture, g_texture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::writeFile(fuzz::scratchDirectory() + kPlist, std::string(reinterpret_cast<const char*>(data), size));
    auto* cache = engine::SpriteFrameCache::getInstance();

    // Loading the same sheet twice replaces every frame it defines.
    const bool loaded = cache->loadSheet(kPlist, kTexture);
    checkFrames();
    FUZZ_CHECK(cache->loadSheet(kPlist, kTexture) == loaded);
    checkFrames();

    if (size % 2)
        cache->removeSheet(kPlist);
    else
        cache->clear();
    for (const char* name : kNames) FUZZ_CHECK(cache->find(name) == nullptr);
    FUZZ_CHECK(engine::TextureCache::getInstance()->find(kTexture) == g_texture);
    return 0;
}
