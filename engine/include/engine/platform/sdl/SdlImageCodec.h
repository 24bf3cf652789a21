#pragma once
#include <memory>

namespace engine {

class ImageCodec;

// PNG and JPEG through SDL_image.
std::unique_ptr<ImageCodec> makeSdlImageCodec();

}  // namespace engine
