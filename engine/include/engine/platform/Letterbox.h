#pragma once
#include <algorithm>
#include <cmath>

#include "engine/platform/GraphicsDevice.h"

namespace engine {

// Where a frame of frameWidth x frameHeight pixels shows in an output of
// outputWidth x outputHeight: as large as fits with its shape kept, centred,
// bars on the two other sides. A window that the player resized, maximised
// or made full screen shows the game's frame this way.
inline PixelRect letterbox(int frameWidth, int frameHeight, int outputWidth, int outputHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) return PixelRect{};
    const double k = std::min(static_cast<double>(outputWidth) / frameWidth,
                              static_cast<double>(outputHeight) / frameHeight);
    const int w = std::clamp(static_cast<int>(std::lround(frameWidth * k)), 1, outputWidth);
    const int h = std::clamp(static_cast<int>(std::lround(frameHeight * k)), 1, outputHeight);
    return PixelRect{(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

}  // namespace engine
