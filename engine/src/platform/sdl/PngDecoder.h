#pragma once
#include <string_view>

namespace engine {

struct Image;

namespace sdl {

// Decodes the PNG files we ship ourselves, several times faster than
// SDL_image: 8-bit RGB or RGBA, not interlaced, without a transparent colour,
// every critical chunk's checksum right and the compressed stream exactly the
// size the header calls for. Anything else (other kinds of PNG, damaged
// files, files that are not PNG at all) gives false with out untouched, and
// goes to SDL_image as before. Where it gives true the pixels are the ones
// SDL_image gives. Safe on any thread.
bool decodePlainPng(std::string_view bytes, Image& out);

}  // namespace sdl
}  // namespace engine
