/*
 * Keeps the clock of actions with a duration and turns it into a progress of 0 to 1 for
 * applyProgress().
 */
#include "engine/actions/TimedAction.h"

#include <algorithm>

#include "actions/ActionSupport.h"

namespace engine {

void TimedAction::start(Node* target) {
    Action::start(target);
    m_elapsed = 0;
    m_clock = 0;
    m_firstStep = true;
}

double TimedAction::advance(float dt) {
    m_firstStep = false;
    m_clock += std::max(0.0f, dt);
    m_elapsed = static_cast<float>(m_clock);
    return m_clock;
}

void TimedAction::step(float dt) {
    const double elapsed = advance(dt);
    float t = 1;
    if (m_duration > 0 && !actions::reached(elapsed, m_duration)) t = static_cast<float>(elapsed / m_duration);
    applyProgress(t);
}

// Without the m_firstStep test, a zero-length action would count as done before its single step
// had applied anything.
bool TimedAction::isDone() const { return !m_firstStep && actions::reached(m_clock, m_duration); }

void TimedAction::setDuration(float d) { m_duration = std::max(0.0f, d); }

}  // namespace engine
