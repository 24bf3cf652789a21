#pragma once
// Helpers shared by the widgets: whether a node can be touched at all, and
// its rectangle in world space.
#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {
namespace widgets {

// True when the node is in the running tree, it and every ancestor are
// visible, and its accumulated transform does not collapse it (a scale of 0
// anywhere up the tree).
inline bool isReachable(const Node* node) {
    if (!node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Transform t = node->getNodeToWorldTransform();
    return t.a * t.d - t.b * t.c != 0.0f;
}

// Whether a world point lies in the node's content rectangle.
inline bool containsWorldPoint(const Node* node, const Vec2& world) {
    const Vec2 p = node->convertToNodeSpace(world);
    const Size& s = node->getContentSize();
    return Rect(0, 0, s.width, s.height).contains(p);
}

// Axis-aligned bounds of the rectangle (0,0)-(size) of node space, in world space.
inline Rect worldRect(const Transform& nodeToWorld, const Size& size) {
    const Vec2 c[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({size.width, 0}),
                       nodeToWorld.apply({size.width, size.height}), nodeToWorld.apply({0, size.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = p.x < x0 ? p.x : x0;
        x1 = p.x > x1 ? p.x : x1;
        y0 = p.y < y0 ? p.y : y0;
        y1 = p.y > y1 ? p.y : y1;
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace widgets
}  // namespace engine
