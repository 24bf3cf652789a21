#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
namespace sdl {

// Pixels with the bytes r, g, b, a in that order, rows `pitch` bytes apart.
struct PixelPlane {
    uint8_t* pixels = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// The pixels [x0, x1) x [y0, y1) of a plane; empty when x1 <= x0 or y1 <= y0.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Draws quads straight into an RGBA surface with exactly the pixels that
// SDL's software renderer gives for the same call (SDL_RenderGeometry with
// the vertices 0-1-2 and 0-2-3 and one colour), at a fraction of its cost:
// SDL walks every pixel of both triangles with barycentric weights and blends
// through its generic per-pixel path, where a quad that is a rectangle in
// whole pixels needs one table of texel columns and a tight loop per row.
//
// Each call either draws the quad and returns true, or draws nothing and
// returns false; the caller then hands that quad to SDL. It declines what it
// cannot reproduce bit for bit: quads that are not rectangles in whole
// pixels, quads that SDL itself turns into rectangle copies (it recognises a
// top-left to bottom-right diagonal), texture coordinates that are not a
// rectangle of the texture, and sizes at which SDL's integer arithmetic
// overflows.
//
// Vertices are in target pixels, y down; texture coordinates in [0, 1].
class QuadRasterizer {
public:
    bool fill(const PixelPlane& target, const PixelBox& clip, const float xy[8], const Color4& color);
    bool copy(const PixelPlane& target, const PixelBox& clip, const PixelPlane& texture, const float xy[8],
              const float uv[8], const Color4& color);
    // True when fill() would cover every pixel of the target, so that an
    // opaque fill makes whatever was drawn before it invisible.
    static bool fillCovers(const PixelPlane& target, const float xy[8]);

private:
    // Scratch kept between calls: texel indices, byte offsets per target
    // column and row, tinted and premultiplied texels, a gathered row.
    std::vector<int32_t> m_u, m_v, m_columns, m_rows;
    std::vector<uint8_t> m_prepared, m_row;
    // Columns of the box whose texels step by `step` (0, 1 or -1) from
    // `offset` on.
    struct Span {
        int first, count;
        int32_t offset;
        int step;
    };
    std::vector<Span> m_spans;
};

}  // namespace sdl
}  // namespace engine
