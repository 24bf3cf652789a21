// Image files as read from the resource folders: the size our code reads
// from the header must be the size SDL_image decodes, a texture of the file
// keeps that size with pixels that fill it, or none, and the fast PNG decoder
// gives SDL_image's pixels wherever it takes a file.
#include <SDL.h>
#include <SDL_image.h>
#include <libdeflate.h>

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "engine/files/Files.h"
#include "engine/platform/ImageCodec.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"
#include "platform/sdl/PngDecoder.h"
#include "platform/sdl/SurfacePixels.h"
#include "render/ImageSize.h"

namespace {
std::unique_ptr<engine::ImageCodec> g_codec;

uint32_t bigEndian(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}

// The same bytes with every whole chunk's checksum made right, so that
// changed bytes get past the checksums to the inflater and the row filters.
std::string withChunkChecksums(std::string b) {
    for (size_t at = 8; at + 12 <= b.size();) {
        const uint32_t length = bigEndian(b, at);
        if (length > b.size() - at - 12) break;
        const uint32_t crc = libdeflate_crc32(0, &b[at + 4], length + 4);
        for (int i = 0; i < 4; ++i) b[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
    return b;
}

void checkFastPng(const std::string& bytes) {
    engine::Image fast;
    if (!engine::sdl::decodePlainPng(bytes, fast)) return;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    FUZZ_CHECK(rw != nullptr);
    SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    engine::Image slow;
    FUZZ_CHECK(engine::sdl::takeRgbaPixels(loaded, slow.width, slow.height, slow.pixels));
    FUZZ_CHECK(fast.width == slow.width && fast.height == slow.height && fast.pixels == slow.pixels);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineContext();
    engine::Files* files = engine::Files::getInstance();
    files->setResourceRoot(fuzz::scratchDirectory());
    files->setSearchFolders({});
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

    checkFastPng(bytes);
    if (size > 8) checkFastPng(withChunkChecksums(bytes));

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
