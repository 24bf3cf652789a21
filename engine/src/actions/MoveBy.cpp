#include "engine/actions/MoveBy.h"

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    a->setDuration(duration);
    a->m_delta = delta;
    return actions::autoreleased(a);
}

void MoveBy::start(Node* target) {
    TimedAction::start(target);
    m_start = m_previous = target->getPosition();
}

void MoveBy::applyProgress(float t) {
    if (!m_target) return;
    // Whatever moved the node since our last frame moves our path along.
    m_start += m_target->getPosition() - m_previous;
    const Vec2 p = m_start + m_delta * t;
    m_target->setPosition(p);
    m_previous = p;
}

}  // namespace engine
