// Image files as read from the resource folders: the size our code reads
// from the header must be the size SDL_image decodes, and a texture of the
// file keeps that size with pixels that fill it, or none.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/files/Files.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "render/ImageSize.h"

namespace {
std::unique_ptr<engine::ImageCodec> g_codec;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineContext();
    engine::Files* files = engine::Files::getInstance();
    files->setResourceRoot(fuzz::scratchDirectory());
    files->setSearchPaths({});
    g_codec = engine::makeSdlImageCodec();
    // SDL keeps its error message in a buffer it makes per thread the first
    // time: made here, it is not taken for a leak of the first broken input.
    engine::Image none;
    g_codec->decode("not an image", none);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int width = 0, height = 0;
    const bool sized = engine::render::readImageSize(bytes, width, height);
    FUZZ_CHECK(!sized || (width > 0 && height > 0));
    engine::Image image;
    if (g_codec->decode(bytes, image)) {
        FUZZ_CHECK(image.pixels.size() == static_cast<size_t>(image.width) * image.height * 4);
        if (sized) FUZZ_CHECK(image.width == width && image.height == height);
    }

    // The engine context of the fuzz targets has no codec: the texture's
    // deferred decoding runs and finds nothing it can read.
    const std::string path = fuzz::scratchDirectory() + "image";
    fuzz::writeFile(path, bytes);
    if (auto texture = engine::Texture::fromFile(path)) {
        FUZZ_CHECK(sized && texture->width() == width && texture->height() == height);
        FUZZ_CHECK(texture->image().empty());
    }
    return 0;
}
