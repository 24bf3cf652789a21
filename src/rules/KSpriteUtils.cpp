#include "rules/KSpriteUtils.h"

#include "engine/Sprite.h"
#include "engine/Texture.h"

void KSpriteUtils::replaceImage(engine::Sprite* sprite, const char* fileName) {
    if (!sprite || !fileName) return;
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(fileName);
    // A missing image leaves the sprite as it was, as a missing file does at creation.
    if (!texture) return;
    replaceTexture(sprite, texture);
    sprite->setImageName(fileName);
}

void KSpriteUtils::replaceTexture(engine::Sprite* sprite, engine::Texture* texture) {
    if (!sprite || !texture) return;
    sprite->setTexture(texture);
    sprite->setTextureRect(engine::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                        static_cast<float>(texture->getPixelsHigh())));
}
