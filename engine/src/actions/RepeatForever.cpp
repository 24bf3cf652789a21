/*
 * Restarts one inner action each time it finishes, passing any leftover frame time to the next
 * run, until stop() is called or the target is lost.
 */
#include "engine/actions/RepeatForever.h"

#include "actions/ActionSupport.h"

namespace engine {

RepeatForever* RepeatForever::create(Action* action) {
    auto* a = new RepeatForever();
    a->m_inner = action;
    return actions::autoreleased(a);
}

RepeatForever::~RepeatForever() = default;

void RepeatForever::start(Node* target) {
    Action::start(target);
    if (m_inner) m_inner->start(target);
}

void RepeatForever::step(float dt) {
    if (!m_inner) return;
    float remaining = dt;
    // An inner action that takes no time runs once a frame, not for ever.
    const bool instant = m_inner->getDuration() <= 0;
    for (;;) {
        m_inner->step(remaining);
        if (!m_target) return;
        if (!m_inner->isDone()) return;
        // With an inner duration of 0.2 and a dt of 0.5, two runs finish here and a third starts
        // with the remaining 0.1.
        remaining = actions::leftover(m_inner.get());
        m_inner->stop();
        m_inner->start(m_target);
        if (instant) return;
    }
}

void RepeatForever::stop() {
    if (m_inner && m_inner->getTarget()) m_inner->stop();
    Action::stop();
}

}  // namespace engine
