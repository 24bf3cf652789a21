/*
 * Moves a node's scale in a straight line from what it was at start() to the end values given to
 * create().
 */
#include "engine/actions/ScaleTo.h"

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    a->setDuration(duration);
    a->m_endX = scaleX;
    a->m_endY = scaleY;
    return actions::autoreleased(a);
}

void ScaleTo::start(Node* target) {
    TimedAction::start(target);
    // Read at each start, so a repeated run begins from the scale the node has then.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::applyProgress(float t) {
    if (!m_target) return;
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

}  // namespace engine
