#include "rules/KMathUtils.h"

#include "engine/input/Touch.h"
#include "engine/input/TouchEvent.h"
#include "engine/scene/Node.h"

bool KMathUtils::isTouchEvent(engine::Touch* touch, engine::TouchEvent* event) {
    engine::Node* target = event ? event->getTarget() : nullptr;
    if (!touch || !target) return false;
    // A node squashed to nothing (scale 0 on the way in) covers no point;
    // its transform cannot be undone.
    const engine::Transform world = target->toWorldTransform();
    if (world.a * world.d - world.b * world.c == 0.0f) return false;
    // Node space undoes the target's whole transform (scale, rotation, parents).
    const engine::Vec2 point = target->toLocalPoint(touch->getPoint());
    const engine::Size& size = target->getSize();
    return engine::Rect(0, 0, size.width, size.height).contains(point);
}
