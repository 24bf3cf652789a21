/*
 * Encodes an image with the engine context's codec and writes the bytes to the given path.
 */
#include "engine/render/ImageFile.h"

#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"
#include "engine/render/Image.h"

namespace engine {

bool writeImageFile(const Image& image, const std::string& path, ImageCodec::Format format, int quality) {
    const std::string bytes = EngineContext::current().images().encode(image, format, quality);
    // No bytes counts as failure, and then nothing is written.
    return !bytes.empty() && Files::getInstance()->writeBytes(bytes, path);
}

}  // namespace engine
