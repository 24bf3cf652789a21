#pragma once
#include <string>
#include <string_view>

namespace engine {

struct Image;

// Turns image files into pixels and back (SDL_image on the desktop). It sees
// bytes only: the engine reads and writes the files. Safe to use from any
// thread.
class ImageCodec {
public:
    enum class Format { Png, Jpeg };

    virtual ~ImageCodec() = default;
    // PNG or JPEG file contents to pixels; false, with out left as it was,
    // when they are not a readable PNG or JPEG (any other format included).
    virtual bool decode(std::string_view bytes, Image& out) = 0;
    // The file contents of image as a PNG, or as a JPEG of quality 1 to 100;
    // empty when it cannot be encoded.
    virtual std::string encode(const Image& image, Format format, int quality = 90) = 0;
};

}  // namespace engine
