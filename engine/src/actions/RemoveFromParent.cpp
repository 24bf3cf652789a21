/*
 * Takes the target out of its parent, once per start, so a repeat can do it again.
 */
#include "engine/actions/RemoveFromParent.h"

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

RemoveFromParent* RemoveFromParent::create() { return actions::autoreleased(new RemoveFromParent()); }

void RemoveFromParent::start(Node* target) {
    TimedAction::start(target);
    m_done = false;
}

void RemoveFromParent::applyProgress(float) {
    if (m_done || !m_target) return;
    // Set before the removal, which may reach back into the running actions.
    m_done = true;
    m_target->removeFromParent(true);
}

}  // namespace engine
