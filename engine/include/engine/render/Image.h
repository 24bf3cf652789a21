#pragma once
#include <cstdint>
#include <vector>

namespace engine {

// Pixels as straight (not premultiplied) RGBA8, tightly packed, top row
// first: what images decode to, textures are made from and frames read back
// as.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
