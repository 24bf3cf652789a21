#include "rules/KMathUtils.h"

#include "engine/Node.h"
#include "engine/Touch.h"

bool KMathUtils::isTouchEvent(engine::Touch* touch, engine::TouchEvent* event) {
    engine::Node* target = event ? event->getCurrentTarget() : nullptr;
    if (!touch || !target) return false;
    // Node space undoes the target's whole transform (scale, rotation, parents).
    const engine::Vec2 point = target->convertToNodeSpace(touch->getLocation());
    const engine::Size& size = target->getContentSize();
    return engine::Rect(0, 0, size.width, size.height).contains(point);
}
