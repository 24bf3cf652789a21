#pragma once
// Helpers shared by the widgets: whether a node can be touched at all, and
// whether a point falls on it.
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {
namespace widgets {

// True when the node is in the running tree, it and every ancestor are
// visible, and its accumulated transform does not collapse it (a scale of 0
// anywhere up the tree).
inline bool isReachable(const Node* node) {
    if (!node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const Transform t = node->toWorldTransform();
    return t.a * t.d - t.b * t.c != 0.0f;
}

// Whether a world point lies in the node's content rectangle.
inline bool containsWorldPoint(const Node* node, const Vec2& world) {
    const Vec2 p = node->toLocalPoint(world);
    const Size& s = node->getSize();
    return Rect(0, 0, s.width, s.height).contains(p);
}

}  // namespace widgets
}  // namespace engine
