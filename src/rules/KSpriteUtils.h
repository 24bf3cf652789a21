/*
 * Gives an existing sprite a new image and resizes its image rectangle to match.
 */
#pragma once
#include <memory>

namespace engine {
class Sprite;
class Texture;
}

class KSpriteUtils {
public:
    static void replaceImage(engine::Sprite* sprite, const char* fileName);
    static void replaceTexture(engine::Sprite* sprite, const std::shared_ptr<engine::Texture>& texture);
};
