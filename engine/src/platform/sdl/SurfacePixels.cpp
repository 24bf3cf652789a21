/*
 * Turns an SDL surface of any convertible format into tightly packed RGBA bytes. It takes
 * ownership of the surface and frees it whether or not it succeeds; the outputs change only on
 * success.
 */
#include "platform/sdl/SurfacePixels.h"

#include <SDL.h>

#include <cstring>

namespace engine {
namespace sdl {

bool takeRgbaPixels(SDL_Surface* surface, int& width, int& height, std::vector<uint8_t>& pixels) {
    if (!surface) return false;
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Done before the failure check, so the original is freed even when conversion fails.
    if (rgba != surface) SDL_FreeSurface(surface);
    if (!rgba) return false;
    std::vector<uint8_t> rows(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because the pitch may exceed width * 4.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&rows[static_cast<size_t>(y) * rgba->w * 4],
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    width = rgba->w;
    height = rgba->h;
    pixels = std::move(rows);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace sdl
}  // namespace engine
