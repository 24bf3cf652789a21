/*
 * Wraps a timed action that starts and stops with it and gets its progress through ease().
 */
#include "engine/actions/Easing.h"

namespace engine {

Easing::~Easing() = default;

void Easing::setInner(TimedAction* inner) {
    m_inner = inner;
    // Taken once, here: a later change of the inner duration does not reach the wrapper.
    setDuration(inner ? inner->getDuration() : 0);
}

void Easing::start(Node* target) {
    TimedAction::start(target);
    if (m_inner) m_inner->start(target);
}

void Easing::stop() {
    if (m_inner && m_inner->getTarget()) m_inner->stop();
    TimedAction::stop();
}

void Easing::applyProgress(float t) {
    if (m_inner) m_inner->applyProgress(ease(t));
}

}  // namespace engine
