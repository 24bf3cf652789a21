/*
 * Arithmetic for affine transforms, where x' = a*x + c*y + tx and y' = b*x + d*y + ty, and for the
 * upright boxes around transformed corners.
 */
#include "engine/core/Geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

Rect boundingBox(const Vec2 corners[4]) {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect Transform::applyToRect(const Rect& r) const {
    // All four corners are needed: after a rotation any of them may be the outermost.
    const Vec2 corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}), apply({r.maxX(), r.maxY()}),
                             apply({r.minX(), r.maxY()})};
    return boundingBox(corners);
}

Transform Transform::rotation(float degrees) {
    // Clockwise on screen with y up is a negative mathematical angle.
    const double r = -static_cast<double>(degrees) * M_PI / 180.0;
    // For 90 degrees c is 0 and s is -1, so the point (1, 0) goes to (0, -1): right turns to down.
    const float c = static_cast<float>(std::cos(r));
    const float s = static_cast<float>(std::sin(r));
    Transform t;
    t.a = c;
    t.b = s;
    t.c = -s;
    t.d = c;
    return t;
}

// The product applies o first and this transform second, so the order of the factors matters.
Transform Transform::operator*(const Transform& o) const {
    Transform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Transform Transform::inverted() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane cannot be undone; a zero scale is returned instead of
    // dividing by zero.
    if (det == 0.0f) {
        Transform zero;
        zero.a = zero.d = 0;
        return zero;
    }
    const float inv = 1.0f / det;
    Transform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // With scale 2 and tx = 10, det is 4 and the new tx is -20 * 0.25 = -5, so 10 goes back to 0.5
    // * 10 - 5 = 0.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

}  // namespace engine
