#pragma once
#include <string>

#include "engine/platform/ImageCodec.h"

namespace engine {

struct Image;

// Writes image to path as a PNG or a JPEG (whole, or not at all); false
// when it cannot be encoded or written.
bool writeImageFile(const Image& image, const std::string& path, ImageCodec::Format format, int quality = 90);

}  // namespace engine
