/*
 * Supplies the plain value types for 2D positions, sizes, rectangles, colours and affine
 * transforms. Rect is built from a Vec2 corner and a Size and works out its far edges on demand,
 * so moving or resizing it leaves nothing else to update. A Transform carries points through
 * apply(), and translation() and scaling() start from the identity and set just the two fields
 * they need.
 */
#pragma once
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison without tolerance: results that differ by a rounding error are unequal, and
    // a NaN makes a vector unequal to itself.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    // A negative width puts this edge left of minX(), and contains() is then false for every
    // point.
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    // Edges count as inside.
    bool contains(const Vec2& p) const { return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY(); }
    // Tests for a gap on either axis and negates it. Touching edges count: x ranges 0..10 and
    // 10..15 meet, since 10 > 10 is false.
    bool intersects(const Rect& o) const {
        return !(o.minX() > maxX() || o.maxX() < minX() || o.minY() > maxY() || o.maxY() < minY());
    }
};

// The smallest axis-aligned rectangle that holds the four points.
Rect boundingBox(const Vec2 corners[4]);

struct Color3 {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3() = default;
    constexpr Color3(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3& o) const { return r == o.r && g == o.g && b == o.b; }
    static constexpr Color3 white() { return {255, 255, 255}; }
    static constexpr Color3 black() { return {0, 0, 0}; }
};

struct Color4 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4() = default;
    constexpr Color4(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Implicit, so a Color3 can stand where a Color4 is expected, and is then opaque.
    constexpr Color4(const Color3& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Transform {
    // The defaults are the identity, which the factories rely on.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Transform identity() { return {}; }
    static Transform translation(float x, float y) { Transform t; t.tx = x; t.ty = y; return t; }
    static Transform scaling(float sx, float sy) { Transform t; t.a = sx; t.d = sy; return t; }
    // Degrees, positive turns clockwise on screen (y up).
    static Transform rotation(float degrees);
    // this * o: apply o first, then this.
    Transform operator*(const Transform& o) const;
    // The offset is added last, unscaled: with a = 2, c = 0 and tx = 5, x = 3 gives 2*3 + 5 = 11.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The axis-aligned bounds of r once transformed.
    Rect applyToRect(const Rect& r) const;
    // The inverse; a singular transform (a zero scale) inverts to all zeros.
    Transform inverted() const;
};

}  // namespace engine
