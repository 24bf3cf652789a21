#pragma once
#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace engine {
namespace sdl {

// Takes surface over (it is freed) and gives its pixels as tightly packed
// RGBA8 rows, top first, converted when it holds another format; false, with
// the outputs untouched, when it cannot be converted.
bool takeRgbaPixels(SDL_Surface* surface, int& width, int& height, std::vector<uint8_t>& pixels);

}  // namespace sdl
}  // namespace engine
