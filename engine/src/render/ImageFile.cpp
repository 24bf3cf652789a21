#include "engine/render/ImageFile.h"

#include "engine/Files.h"
#include "engine/render/Image.h"
#include "render/RenderServices.h"

namespace engine {

bool writeImageFile(const Image& image, const std::string& path, ImageCodec::Format format, int quality) {
    const std::string bytes = render::imageCodec().encode(image, format, quality);
    return !bytes.empty() && Files::getInstance()->writeDataToFile(bytes, path);
}

}  // namespace engine
