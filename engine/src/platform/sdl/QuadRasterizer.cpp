#include "platform/sdl/QuadRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace engine {
namespace sdl {

namespace {

// SDL rounds vertices to whole pixels and keeps one bit of fraction for the
// pixel centres; its edge functions are products of coordinate differences
// in int. Past this size they could overflow, and SDL's result is no longer
// something to reproduce.
constexpr float kMaxCoordinate = 8192;

float vx(const float xy[8], int k) { return xy[2 * k]; }
float vy(const float xy[8], int k) { return xy[2 * k + 1]; }

// SDL's software path first looks for two triangles that form a rectangle
// along a top-left to bottom-right diagonal and then draws a rectangle copy
// or fill instead, with other rounding and blending. This is that test for
// our triangles (0, 1, 2) and (0, 2, 3), comparison for comparison.
bool sdlDrawsAsRectangle(const float xy[8]) {
    const int k0 = 0, k1 = 2, k2 = 3;
    const float x0 = vx(xy, k0), y0 = vy(xy, k0), x1 = vx(xy, k1), y1 = vy(xy, k1), x2 = vx(xy, k2),
                y2 = vy(xy, k2);
    int a, b;
    if (x0 <= x1 && y0 <= y1)
        a = (x0 <= x2 && y0 <= y2) ? k0 : k2;
    else
        a = (x1 <= x2 && y1 <= y2) ? k1 : k2;
    if (x0 >= x1 && y0 >= y1)
        b = (x0 >= x2 && y0 >= y2) ? k0 : k2;
    else
        b = (x1 >= x2 && y1 >= y2) ? k1 : k2;
    const int c = (k0 != a && k0 != b) ? k0 : (k1 != a && k1 != b) ? k1 : k2;
    const int c2 = (0 != a && 0 != b) ? 0 : (1 != a && 1 != b) ? 1 : 2;
    auto corner = [&](int k) {
        return (vx(xy, a) == vx(xy, k) && vy(xy, b) == vy(xy, k)) ||
               (vy(xy, a) == vy(xy, k) && vx(xy, b) == vx(xy, k));
    };
    return corner(c) && corner(c2);
}

struct Point {
    int x, y;
};

// The quad's vertices in whole pixels as SDL has them, when they form a
// rectangle with vertices 0 and 2 at opposite corners.
struct PixelRect {
    int left, top, right, bottom;
    // Which vertex sits at the top-left, top-right and bottom-left corner.
    int topLeft, topRight, bottomLeft;
};

enum class Shape { Rectangle, Empty, Other };

Shape pixelRectangle(const float xy[8], PixelRect& out) {
    Point p[4];
    for (int k = 0; k < 4; ++k) {
        const float x = vx(xy, k), y = vy(xy, k);
        if (!(std::fabs(x) < kMaxCoordinate && std::fabs(y) < kMaxCoordinate)) return Shape::Other;
        p[k] = Point{static_cast<int>(x), static_cast<int>(y)};  // truncation, as SDL does
    }
    auto cross = [&](int a, int b, int c) {
        return (p[b].x - p[a].x) * (p[c].y - p[a].y) - (p[b].y - p[a].y) * (p[c].x - p[a].x);
    };
    if (cross(0, 1, 2) == 0 && cross(0, 2, 3) == 0) return Shape::Empty;  // SDL skips flat triangles
    if (p[0].x == p[2].x || p[0].y == p[2].y) return Shape::Other;
    const bool oneWay = p[1].x == p[0].x && p[1].y == p[2].y && p[3].x == p[2].x && p[3].y == p[0].y;
    const bool otherWay = p[1].x == p[2].x && p[1].y == p[0].y && p[3].x == p[0].x && p[3].y == p[2].y;
    if (!oneWay && !otherWay) return Shape::Other;
    out.left = std::min(p[0].x, p[2].x);
    out.right = std::max(p[0].x, p[2].x);
    out.top = std::min(p[0].y, p[2].y);
    out.bottom = std::max(p[0].y, p[2].y);
    for (int k = 0; k < 4; ++k) {
        if (p[k].x == out.left && p[k].y == out.top) out.topLeft = k;
        if (p[k].x == out.right && p[k].y == out.top) out.topRight = k;
        if (p[k].x == out.left && p[k].y == out.bottom) out.bottomLeft = k;
    }
    return Shape::Rectangle;
}

PixelBox intersect(const PixelBox& clip, const PixelPlane& target, const PixelRect& r) {
    PixelBox box;
    box.x0 = std::max({clip.x0, 0, r.left});
    box.y0 = std::max({clip.y0, 0, r.top});
    box.x1 = std::min({clip.x1, target.width, r.right});
    box.y1 = std::min({clip.y1, target.height, r.bottom});
    return box;
}

// SDL takes each triangle's texel corners as whole texels and pulls those on
// the triangle's far edges one texel in. Both triangles of a rectangle share
// its diagonal, so both see the same extremes; the four corners must then
// still form a rectangle of texels for one mapping to serve both.
bool texelCorners(const float uv[8], int size, int axis, int out[4]) {
    int t[4];
    for (int k = 0; k < 4; ++k) t[k] = static_cast<int>(uv[2 * k + axis] * static_cast<float>(size));
    auto pullIn = [&](int a, int b, int c, int res[3]) {
        const int lo = std::min({t[a], t[b], t[c]}), hi = std::max({t[a], t[b], t[c]});
        const int v[3] = {t[a], t[b], t[c]};
        for (int i = 0; i < 3; ++i) res[i] = (hi > lo && v[i] == hi) ? v[i] - 1 : v[i];
    };
    int first[3], second[3];
    pullIn(0, 1, 2, first);
    pullIn(0, 2, 3, second);
    if (first[0] != second[0] || first[2] != second[1]) return false;
    out[0] = first[0], out[1] = first[1], out[2] = first[2], out[3] = second[2];
    if (out[0] + out[2] != out[1] + out[3]) return false;
    for (int k = 0; k < 4; ++k)
        if (out[k] < 0 || out[k] >= size) return false;
    return true;
}

// The texel index of each pixel centre along one axis of the rectangle:
// SDL's barycentric interpolation, floor(from + (to - from) (2i + 1) / 2n),
// which it computes in exact integers.
void texelsAlong(int from, int to, int n, int begin, int end, int32_t scale, int32_t* out) {
    const int64_t twoN = 2 * static_cast<int64_t>(n);
    for (int i = begin; i < end; ++i)
        out[i - begin] = static_cast<int32_t>((twoN * from + static_cast<int64_t>(to - from) * (2 * i + 1)) / twoN) *
                         scale;
}

inline uint32_t div255(uint32_t v) { return v / 255u; }

// One texel over one target pixel, as SDL's generic blend does it: tint,
// fade, premultiply, then source plus destination times (255 - alpha).
template <bool Tinted>
inline void blendTexel(uint8_t* d, const uint8_t* s, const Color4& c) {
    uint32_t a = s[3];
    if (Tinted) a = div255(a * c.a);
    if (a == 0) return;
    uint32_t r = s[0], g = s[1], b = s[2];
    if (Tinted) r = div255(r * c.r), g = div255(g * c.g), b = div255(b * c.b);
    if (a == 255) {
        d[0] = static_cast<uint8_t>(r), d[1] = static_cast<uint8_t>(g), d[2] = static_cast<uint8_t>(b), d[3] = 255;
        return;
    }
    r = div255(r * a), g = div255(g * a), b = div255(b * a);
    const uint32_t keep = 255 - a;
    d[0] = static_cast<uint8_t>(r + div255(keep * d[0]));
    d[1] = static_cast<uint8_t>(g + div255(keep * d[1]));
    d[2] = static_cast<uint8_t>(b + div255(keep * d[2]));
    d[3] = static_cast<uint8_t>(a + div255(keep * d[3]));
}

template <bool Tinted>
void copyRows(const PixelPlane& target, const PixelBox& box, const uint8_t* texels, const int32_t* columns,
              const int32_t* rows, const Color4& color) {
    const int w = box.x1 - box.x0;
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + static_cast<std::ptrdiff_t>(box.x0) * 4;
        const uint8_t* row = texels + rows[y - box.y0];
        for (int i = 0; i < w; ++i, d += 4) {
            const uint8_t* s = row + columns[i];
            if (!Tinted) {
                // Most texels of an image are either clear or solid.
                if (s[3] == 0) continue;
                if (s[3] == 255) {
                    std::memcpy(d, s, 4);
                    continue;
                }
            }
            blendTexel<Tinted>(d, s, color);
        }
    }
}

}  // namespace

bool QuadRasterizer::fill(const PixelPlane& target, const PixelBox& clip, const float xy[8], const Color4& color) {
    if (sdlDrawsAsRectangle(xy)) return false;
    PixelRect rect;
    const Shape shape = pixelRectangle(xy, rect);
    if (shape == Shape::Empty) return true;
    if (shape != Shape::Rectangle) return false;
    const PixelBox box = intersect(clip, target, rect);
    if (box.x1 <= box.x0 || box.y1 <= box.y0 || color.a == 0) return true;
    const int w = box.x1 - box.x0;
    // SDL draws the triangles into a scratch surface and blends that on with
    // its MMX blitter: solid pixels are copied, the others mix as
    // (source x alpha >> 8) + (destination x (255 - alpha) >> 8), the alpha
    // channel with 255 for its source factor.
    const uint8_t px[4] = {color.r, color.g, color.b, 255};
    const uint32_t a = color.a, keep = 255 - a;
    const uint32_t add[4] = {(color.r * a) >> 8, (color.g * a) >> 8, (color.b * a) >> 8, (a * 255) >> 8};
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + static_cast<std::ptrdiff_t>(box.x0) * 4;
        if (a == 255) {
            for (int i = 0; i < w; ++i) std::memcpy(d + 4 * i, px, 4);
            continue;
        }
        for (int i = 0; i < w; ++i, d += 4)
            for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(add[k] + ((d[k] * keep) >> 8));
    }
    return true;
}

bool QuadRasterizer::copy(const PixelPlane& target, const PixelBox& clip, const PixelPlane& texture,
                          const float xy[8], const float uv[8], const Color4& color) {
    if (!texture.pixels || texture.width <= 0 || texture.height <= 0) return false;
    if (sdlDrawsAsRectangle(xy)) return false;
    PixelRect rect;
    const Shape shape = pixelRectangle(xy, rect);
    if (shape == Shape::Empty) return true;
    if (shape != Shape::Rectangle) return false;
    int u[4], v[4];
    if (!texelCorners(uv, texture.width, 0, u) || !texelCorners(uv, texture.height, 1, v)) return false;

    // SDL multiplies the third vertex's texel by the doubled area in int.
    const int64_t area = 4 * static_cast<int64_t>(rect.right - rect.left) * (rect.bottom - rect.top);
    for (int k : {2, 3})
        if (u[k] * area > std::numeric_limits<int32_t>::max() || v[k] * area > std::numeric_limits<int32_t>::max())
            return false;

    // Each texture axis must follow one axis of the target (a turned image
    // follows the other one), so that a pixel's texel is a column offset
    // plus a row offset.
    const int tl = rect.topLeft, tr = rect.topRight, bl = rect.bottomLeft;
    const bool uAcross = u[tr] != u[tl], uDown = u[bl] != u[tl];
    const bool vAcross = v[tr] != v[tl], vDown = v[bl] != v[tl];
    if ((uAcross && uDown) || (vAcross && vDown)) return false;

    const PixelBox box = intersect(clip, target, rect);
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return true;
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    const int cols = box.x1 - box.x0, rows = box.y1 - box.y0;
    m_columns.assign(static_cast<size_t>(cols), 0);
    m_rows.assign(static_cast<size_t>(rows), 0);
    std::vector<int32_t> part(static_cast<size_t>(std::max(cols, rows)));
    auto addAlong = [&](bool across, int from, int toAcross, int toDown, int32_t scale) {
        if (across) {
            texelsAlong(from, toAcross, w, box.x0 - rect.left, box.x1 - rect.left, scale, part.data());
            for (int i = 0; i < cols; ++i) m_columns[i] += part[i];
        } else {
            texelsAlong(from, toDown, h, box.y0 - rect.top, box.y1 - rect.top, scale, part.data());
            for (int j = 0; j < rows; ++j) m_rows[j] += part[j];
        }
    };
    addAlong(uAcross, u[tl], u[tr], u[bl], 4);
    addAlong(vAcross, v[tl], v[tr], v[bl], texture.pitch);

    const bool tinted = !(color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255);
    if (tinted)
        copyRows<true>(target, box, texture.pixels, m_columns.data(), m_rows.data(), color);
    else
        copyRows<false>(target, box, texture.pixels, m_columns.data(), m_rows.data(), color);
    return true;
}

}  // namespace sdl
}  // namespace engine
