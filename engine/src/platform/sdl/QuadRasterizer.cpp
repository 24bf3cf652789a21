#include "platform/sdl/QuadRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// SDL blends a texel onto a target pixel in its generic per-pixel path:
// tint and fade, premultiply, then source plus destination times
// (255 - alpha), every product divided by 255 rounding down. The first two
// steps are prepareRow, the last blendPreparedRow; blendRow does all three
// for untinted texels.
inline void preparePixel(uint8_t* p, const uint8_t* s, const Color4& c, bool tinted) {
    uint32_t r = s[0], g = s[1], b = s[2], a = s[3];
    if (tinted) r = div255(r * c.r), g = div255(g * c.g), b = div255(b * c.b), a = div255(a * c.a);
    if (a < 255) r = div255(r * a), g = div255(g * a), b = div255(b * a);
    p[0] = static_cast<uint8_t>(r), p[1] = static_cast<uint8_t>(g), p[2] = static_cast<uint8_t>(b),
    p[3] = static_cast<uint8_t>(a);
}

inline void blendPreparedPixel(uint8_t* d, const uint8_t* p) {
    const uint32_t keep = 255u - p[3];
    for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(p[k] + div255(keep * d[k]));
}

#if defined(__SSE2__)
// Two pixels in eight 16-bit lanes. x / 255 rounding down is
// (x + 1 + (x >> 8)) >> 8 for every product of two bytes.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

inline __m128i alphaOf(__m128i px) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Colour times alpha; alpha times 255, which keeps it.
inline __m128i premultiplied(__m128i s) {
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    return div255(_mm_mullo_epi16(s, _mm_or_si128(_mm_and_si128(alphaOf(s), colourLanes), alphaLanes)));
}

inline __m128i over(__m128i p, __m128i d) {
    return _mm_add_epi16(p, div255(_mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), alphaOf(p)))));
}

inline bool allAlpha(__m128i px, uint32_t alpha) {
    const __m128i mask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(px, mask), _mm_set1_epi32(static_cast<int>(alpha << 24)))) ==
           0xFFFF;
}

inline __m128i load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

void prepareRow(uint8_t* p, const uint8_t* s, int n, const Color4& c, bool tinted) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_setr_epi16(c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a);
    for (; i + 4 <= n; i += 4) {
        __m128i lo = _mm_unpacklo_epi8(load(s + 4 * i), zero), hi = _mm_unpackhi_epi8(load(s + 4 * i), zero);
        if (tinted) lo = div255(_mm_mullo_epi16(lo, tint)), hi = div255(_mm_mullo_epi16(hi, tint));
        store(p + 4 * i, _mm_packus_epi16(premultiplied(lo), premultiplied(hi)));
    }
#endif
    for (; i < n; ++i) preparePixel(p + 4 * i, s + 4 * i, c, tinted);
}

// Texel i of a row that runs forwards from p, or backwards under a mirror.
template <bool Reversed>
inline const uint8_t* texelAt(const uint8_t* p, int i) {
    return Reversed ? p - 4 * i : p + 4 * i;
}

#if defined(__SSE2__)
// Texels i to i + 3, in the order they are drawn.
template <bool Reversed>
inline __m128i fourTexels(const uint8_t* p, int i) {
    if (!Reversed) return load(p + 4 * i);
    return _mm_shuffle_epi32(load(p - 4 * (i + 3)), _MM_SHUFFLE(0, 1, 2, 3));
}
#endif

template <bool Reversed>
void blendPreparedRow(uint8_t* d, const uint8_t* p, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i src = fourTexels<Reversed>(p, i);
        if (allAlpha(src, 0)) continue;  // clear texels leave the target as it is
        if (allAlpha(src, 255)) {
            store(d + 4 * i, src);
            continue;
        }
        const __m128i dst = load(d + 4 * i);
        store(d + 4 * i, _mm_packus_epi16(over(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero)),
                                          over(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero))));
    }
#endif
    for (; i < n; ++i) blendPreparedPixel(d + 4 * i, texelAt<Reversed>(p, i));
}

void solidRow(uint8_t* d, int n, uint32_t pixel) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), four);
#endif
    for (; i < n; ++i) std::memcpy(d + 4 * i, &pixel, 4);
}

// One prepared texel over n pixels.
void blendRun(uint8_t* d, const uint8_t* p, int n) {
    if (p[3] == 0) return;
    if (p[3] == 255) {
        uint32_t pixel;
        std::memcpy(&pixel, p, 4);
        solidRow(d, n, pixel);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i p16 = _mm_setr_epi16(p[0], p[1], p[2], p[3], p[0], p[1], p[2], p[3]);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - p[3]));
    for (; i + 4 <= n; i += 4) {
        const __m128i dst = load(d + 4 * i);
        const __m128i lo = _mm_add_epi16(p16, div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keep)));
        const __m128i hi = _mm_add_epi16(p16, div255(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keep)));
        store(d + 4 * i, _mm_packus_epi16(lo, hi));
    }
    for (; i + 2 <= n; i += 2) {
        const __m128i dst = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i two = _mm_add_epi16(p16, div255(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keep)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 4 * i), _mm_packus_epi16(two, zero));
    }
#endif
    for (; i < n; ++i) blendPreparedPixel(d + 4 * i, p);
}

// Untinted texels straight from the texture.
template <bool Reversed>
void blendRow(uint8_t* d, const uint8_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i src = fourTexels<Reversed>(s, i);
        if (allAlpha(src, 0)) continue;
        if (allAlpha(src, 255)) {
            store(d + 4 * i, src);
            continue;
        }
        const __m128i dst = load(d + 4 * i);
        store(d + 4 * i,
              _mm_packus_epi16(over(premultiplied(_mm_unpacklo_epi8(src, zero)), _mm_unpacklo_epi8(dst, zero)),
                               over(premultiplied(_mm_unpackhi_epi8(src, zero)), _mm_unpackhi_epi8(dst, zero))));
    }
#endif
    const Color4 white;
    for (; i < n; ++i) {
        uint8_t px[4];
        preparePixel(px, texelAt<Reversed>(s, i), white, false);
        blendPreparedPixel(d + 4 * i, px);
    }
}

// SDL fills a translucent triangle into a scratch surface and blends that on
// with its MMX blitter: (source x alpha >> 8) + (destination x (255 - alpha)
// >> 8), the alpha channel taking 255 for its source factor.
void fillRow(uint8_t* d, int n, const Color4& c) {
    const uint32_t a = c.a, keep = 255 - a;
    const uint32_t add[4] = {(c.r * a) >> 8, (c.g * a) >> 8, (c.b * a) >> 8, (a * 255) >> 8};
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i add16 = _mm_setr_epi16(add[0], add[1], add[2], add[3], add[0], add[1], add[2], add[3]);
    const __m128i keep16 = _mm_set1_epi16(static_cast<short>(keep));
    for (; i + 4 <= n; i += 4) {
        __m128i* out = reinterpret_cast<__m128i*>(d + 4 * i);
        const __m128i dst = _mm_loadu_si128(out);
        const __m128i lo = _mm_add_epi16(add16, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dst, zero), keep16), 8));
        const __m128i hi = _mm_add_epi16(add16, _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dst, zero), keep16), 8));
        _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        for (int k = 0; k < 4; ++k) d[4 * i + k] = static_cast<uint8_t>(add[k] + ((d[4 * i + k] * keep) >> 8));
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
    uint32_t solid;
    const uint8_t px[4] = {color.r, color.g, color.b, 255};
    std::memcpy(&solid, px, 4);
    for (int y = box.y0; y < box.y1; ++y) {
        uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + static_cast<std::ptrdiff_t>(box.x0) * 4;
        if (color.a == 255)
            solidRow(d, w, solid);  // SDL copies solid pixels as they are
        else
            fillRow(d, w, color);
    }
    return true;
}

bool QuadRasterizer::fillCovers(const PixelPlane& target, const float xy[8]) {
    PixelRect rect;
    return !sdlDrawsAsRectangle(xy) && pixelRectangle(xy, rect) == Shape::Rectangle && rect.left <= 0 &&
           rect.top <= 0 && rect.right >= target.width && rect.bottom >= target.height;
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
    // The texel index of every column or row of the box, along the axis of
    // the target that each texture axis follows.
    auto along = [&](bool across, int from, int toAcross, int toDown, std::vector<int32_t>& out) {
        if (across) {
            out.resize(static_cast<size_t>(cols));
            texelsAlong(from, toAcross, w, box.x0 - rect.left, box.x1 - rect.left, 1, out.data());
        } else {
            out.resize(static_cast<size_t>(rows));
            texelsAlong(from, toDown, h, box.y0 - rect.top, box.y1 - rect.top, 1, out.data());
        }
    };
    along(uAcross, u[tl], u[tr], u[bl], m_u);
    along(vAcross, v[tl], v[tr], v[bl], m_v);
    // Byte offsets per column and per row into pixels whose first texel is
    // (x0, y0) of the texture.
    auto offsets = [&](int x0, int y0, int pitch) {
        m_columns.assign(static_cast<size_t>(cols), 0);
        m_rows.assign(static_cast<size_t>(rows), 0);
        std::vector<int32_t>& byU = uAcross ? m_columns : m_rows;
        std::vector<int32_t>& byV = vAcross ? m_columns : m_rows;
        for (size_t i = 0; i < m_u.size(); ++i) byU[i] += (m_u[i] - x0) * 4;
        for (size_t i = 0; i < m_v.size(); ++i) byV[i] += (m_v[i] - y0) * pitch;
    };
    const bool tinted = !(color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255);
    const uint8_t* pixels = texture.pixels;
    if (!tinted) {
        offsets(0, 0, texture.pitch);
    } else {
        // Tint, fade and premultiply each texel the quad shows once, rather
        // than once per pixel it covers.
        const int x0 = std::min({u[0], u[1], u[2], u[3]}), x1 = std::max({u[0], u[1], u[2], u[3]});
        const int y0 = std::min({v[0], v[1], v[2], v[3]}), y1 = std::max({v[0], v[1], v[2], v[3]});
        const int pitch = (x1 - x0 + 1) * 4;
        m_prepared.resize(static_cast<size_t>(pitch) * (y1 - y0 + 1));
        for (int y = y0; y <= y1; ++y)
            prepareRow(&m_prepared[static_cast<size_t>(y - y0) * pitch],
                       texture.pixels + static_cast<std::ptrdiff_t>(y) * texture.pitch + x0 * 4, x1 - x0 + 1, color,
                       tinted);
        offsets(x0, y0, pitch);
        pixels = m_prepared.data();
    }
    const bool prepared = pixels != texture.pixels;

    // A row of the box is a few spans: texels side by side (SDL's mapping
    // repeats one texel even in an unscaled quad), a texel stretched over a
    // run of pixels, or texels in reverse order under a mirror. Rows that do
    // not fall into a few spans (shrunk, turned) are gathered texel by texel.
    m_spans.clear();
    for (int i = 0; i < cols;) {
        const int32_t step = i + 1 < cols ? m_columns[i + 1] - m_columns[i] : 4;
        if (step != 0 && step != 4 && step != -4) {
            m_spans.clear();
            break;
        }
        int n = 1;
        while (i + n < cols && m_columns[i + n] - m_columns[i + n - 1] == step) ++n;
        m_spans.push_back(Span{i, n, m_columns[i], step / 4});
        i += n;
    }
    const bool gather = m_spans.empty() || static_cast<int>(m_spans.size()) * 3 > cols;
    m_row.resize(static_cast<size_t>(cols) * 4);
    auto blend = [&](uint8_t* d, const uint8_t* src, int n) {
        if (prepared)
            blendPreparedRow<false>(d, src, n);
        else
            blendRow<false>(d, src, n);
    };
    int32_t gathered = -1;
    for (int y = box.y0; y < box.y1; ++y) {
        const int32_t rowOffset = m_rows[y - box.y0];
        const uint8_t* src = pixels + rowOffset;
        uint8_t* d = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + static_cast<std::ptrdiff_t>(box.x0) * 4;
        if (gather) {
            if (rowOffset != gathered) {
                for (int i = 0; i < cols; ++i) std::memcpy(&m_row[4 * static_cast<size_t>(i)], src + m_columns[i], 4);
                gathered = rowOffset;
            }
            blend(d, m_row.data(), cols);
            continue;
        }
        for (const Span& span : m_spans) {
            uint8_t* out = d + 4 * span.first;
            const uint8_t* in = src + span.offset;
            if (span.step == 1) {
                blend(out, in, span.count);
            } else if (span.step == 0) {
                uint8_t texel[4];
                if (!prepared) preparePixel(texel, in, Color4(), false), in = texel;
                blendRun(out, in, span.count);
            } else if (prepared) {
                blendPreparedRow<true>(out, in, span.count);
            } else {
                blendRow<true>(out, in, span.count);
            }
        }
    }
    return true;
}

}  // namespace sdl
}  // namespace engine
