#pragma once

namespace engine {
class Sprite;
class Texture;
}

class KSpriteUtils {
public:
    static void replaceImage(engine::Sprite* sprite, const char* fileName);
    static void replaceTexture(engine::Sprite* sprite, engine::Texture* texture);
};
