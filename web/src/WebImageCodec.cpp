/*
 * Converts between PNG or JPEG bytes and tightly packed RGBA pixels, four bytes each, held in
 * memory throughout. decode() copies stb's buffer into the image and frees it; encode() collects
 * stb's output through append(). Failure shows as false from decode() and as an empty string from
 * encode().
 */
#include "WebImageCodec.h"

#include <climits>
#include <cstring>

#include "engine/render/Image.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace {

void append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

bool WebImageCodec::decode(std::string_view bytes, engine::Image& out) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 forces RGBA output, whatever channel count the file has.
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                            &w, &h, &channels, 4);
    if (!pixels) return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

std::string WebImageCodec::encode(const engine::Image& image, Format format, int quality) {
    std::string out;
    // A 2x2 image needs 16 bytes; with fewer, stb would read past the end.
    if (image.empty() || image.pixels.size() < static_cast<size_t>(image.width) * image.height * 4) return out;
    const int ok = format == Format::Png
                       ? stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.pixels.data(),
                                                image.width * 4)
                       : stbi_write_jpg_to_func(append, &out, image.width, image.height, 4, image.pixels.data(),
                                                quality < 1 ? 1 : quality > 100 ? 100 : quality);
    // Drops any part already appended, so callers never get a truncated picture.
    if (!ok) out.clear();
    return out;
}
