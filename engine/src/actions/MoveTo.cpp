/*
 * Runs as a MoveBy whose delta is worked out at each start, so a repeated run still heads for
 * m_end from wherever the node is then.
 */
#include "engine/actions/MoveTo.h"

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    a->setDuration(duration);
    a->m_end = position;
    return actions::autoreleased(a);
}

void MoveTo::start(Node* target) {
    MoveBy::start(target);
    m_delta = m_end - target->getPosition();
}

}  // namespace engine
