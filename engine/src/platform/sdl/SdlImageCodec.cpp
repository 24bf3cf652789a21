/*
 * Decodes PNG and JPEG bytes into RGBA images and encodes images back, through SDL_image. Decoding
 * tells the format by its leading bytes, gives PNGs to a separate decoder first and uses SDL_image
 * for what that declines and for JPEGs; the loaded surface then becomes tightly packed RGBA rows.
 * Encoding lays a surface over the image's own pixels and lets SDL_image save it into a string
 * that poses as a file.
 */
#include "engine/platform/sdl/SdlImageCodec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/platform/ImageCodec.h"
#include "engine/render/Image.h"
#include "platform/sdl/PngDecoder.h"
#include "platform/sdl/SurfacePixels.h"

namespace engine {

namespace {

// An SDL_RWops that appends whatever is written to a string.
struct StringSink {
    // Outlives the SDL_RWops, so the encoder can still take it after the saver has closed the
    // stream.
    std::string bytes;
    size_t at = 0;

    static Sint64 size(SDL_RWops* rw) { return static_cast<Sint64>(self(rw).bytes.size()); }
    static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
        StringSink& s = self(rw);
        const Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(s.at)
                                                                              : static_cast<Sint64>(s.bytes.size());
        // May lie past the end: nothing grows until the next write, whose resize fills the gap
        // with zeros.
        const Sint64 to = base + offset;
        if (to < 0) return SDL_SetError("seek before the start");
        s.at = static_cast<size_t>(to);
        return to;
    }
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
        StringSink& s = self(rw);
        const size_t n = size * count;
        // Grows only when the write passes the end: with 10 bytes held, 3 written at 4 replace
        // bytes 4 to 6, while 4 written at 9 make the size 13.
        if (s.bytes.size() < s.at + n) s.bytes.resize(s.at + n);
        std::memcpy(&s.bytes[s.at], data, n);
        s.at += n;
        return count;
    }
    static int close(SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    }
    static StringSink& self(SDL_RWops* rw) { return *static_cast<StringSink*>(rw->hidden.unknown.data1); }

    SDL_RWops* open() {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) return nullptr;
        rw->size = size, rw->seek = seek, rw->read = read, rw->write = write, rw->close = close;
        rw->type = SDL_RWOPS_UNKNOWN;
        // The stream keeps a bare pointer to this sink, which must neither move nor be destroyed
        // before the stream is closed.
        rw->hidden.unknown.data1 = this;
        return rw;
    }
};

class SdlImageCodec : public ImageCodec {
public:
    SdlImageCodec() {
        // The savers need it. Once it has run, SDL_image's loaders may run on
        // several threads at once: their own IMG_Init calls then only store
        // the flags already set.
        static std::once_flag started;
        std::call_once(started, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
    }

    bool decode(std::string_view bytes, Image& out) override {
        // PNG and JPEG only, each straight to its loader: what IMG_Load would
        // make of other files (SVG, TGA, ...) no caller wants, and its SVG
        // loader leaks on a broken file.
        const bool png = bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
        const bool jpeg = bytes.size() >= 3 && bytes.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3);
        if (!png && !jpeg) return false;
        if (png && sdl::decodePlainPng(bytes, out)) return true;
        // The stream reads the caller's bytes in place. SDL takes the size as an int, hence the
        // cap.
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX)));
        if (!rw) return false;
        SDL_Surface* loaded = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
        SDL_RWclose(rw);
        Image image;
        // Also handles a failed load, as a null surface gives false, and frees the loaded one.
        // Until here `out` is untouched by the SDL_image path.
        if (!sdl::takeRgbaPixels(loaded, image.width, image.height, image.pixels)) return false;
        out = std::move(image);
        return true;
    }

    std::string encode(const Image& image, Format format, int quality) override {
        // The surface below trusts width and height, so a buffer of another size would be read out
        // of bounds.
        if (image.empty() || image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) return {};
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()), image.width, image.height, 32,
                                               image.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface) return {};
        StringSink sink;
        SDL_RWops* rw = sink.open();
        int result = -1;
        // The 1 makes the saver close the stream. Quality matters to JPEG only; result stays -1 if
        // no stream could be made.
        if (rw)
            result = format == Format::Png ? IMG_SavePNG_RW(surface, rw, 1)
                                           : IMG_SaveJPG_RW(surface, rw, 1, std::clamp(quality, 1, 100));
        SDL_FreeSurface(surface);
        return result == 0 ? std::move(sink.bytes) : std::string();
    }
};

}  // namespace

std::unique_ptr<ImageCodec> makeSdlImageCodec() { return std::make_unique<SdlImageCodec>(); }

}  // namespace engine
