#pragma once
// What the drawing code shares: the image codec of the platform and the
// texture and sprite-frame caches. They belong to the engine context; until
// it holds them, one set serves the process and is never torn down, so no
// exit-time destructor races a sprite that is still being released.

namespace engine {

class ImageCodec;
class SpriteFrameCache;
class TextureCache;

namespace render {

ImageCodec& imageCodec();
TextureCache& textures();
SpriteFrameCache& spriteFrames();

}  // namespace render
}  // namespace engine
