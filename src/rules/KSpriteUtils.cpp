#include "rules/KSpriteUtils.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

void KSpriteUtils::replaceImage(engine::Sprite* sprite, const char* fileName) {
    if (!sprite || !fileName) return;
    std::shared_ptr<engine::Texture> texture = engine::TextureCache::getInstance()->load(fileName);
    // A missing image leaves the sprite as it was, as a missing file does at creation.
    if (!texture) return;
    replaceTexture(sprite, texture);
    sprite->setImageName(fileName);
}

void KSpriteUtils::replaceTexture(engine::Sprite* sprite, const std::shared_ptr<engine::Texture>& texture) {
    if (!sprite || !texture) return;
    sprite->setTexture(texture);
    sprite->setImageRect(
        engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())));
}
