/*
 * Runs one action m_times in a row, stopping and restarting it between turns. step() drives it by
 * frame time, while applyProgress() maps an outer progress to a turn and a place within it. Both
 * count finished turns in m_done, which start() sets back to 0.
 */
#include "engine/actions/Repeat.h"

#include <algorithm>
#include <cmath>

#include "actions/ActionSupport.h"

namespace engine {

Repeat* Repeat::create(Action* action, int times) {
    auto* a = new Repeat();
    a->m_inner = action;
    a->m_times = std::max(0, times);
    const float once = action ? action->getDuration() : 0;
    // An action that never ends makes the whole repeat endless, whatever the count.
    a->m_duration = once < 0 ? -1 : once * static_cast<float>(a->m_times);
    return actions::autoreleased(a);
}

Repeat::~Repeat() = default;

void Repeat::start(Node* target) {
    TimedAction::start(target);
    m_done = 0;
    if (m_inner && m_times > 0) m_inner->start(target);
}

void Repeat::step(float dt) {
    advance(dt);
    if (!m_inner) {
        m_done = m_times;
        return;
    }
    float remaining = dt;
    while (m_done < m_times) {
        m_inner->step(remaining);
        // The inner step may have stopped this action, and m_target is needed for the restart
        // below.
        if (!m_target) return;
        if (!m_inner->isDone()) return;
        // A turn of 0.5 that has run 0.6 hands 0.1 to the next one, so turns do not drift. One
        // long frame can finish several turns.
        remaining = actions::leftover(m_inner.get());
        m_inner->stop();
        ++m_done;
        if (m_done < m_times) m_inner->start(m_target);
    }
}

bool Repeat::isDone() const { return !m_firstStep && m_done >= m_times; }

void Repeat::applyProgress(float t) {
    auto* inner = dynamic_cast<TimedAction*>(m_inner.get());
    if (!inner || m_times == 0 || m_duration < 0 || !m_target) return;
    int turn = m_times - 1;
    // With 3 turns, t 1.1 gives 1.3 in the last turn, so an overshoot carries on past its end.
    // Below 1, t 0.5 gives 1.5, which is turn 1 at 0.5.
    double local = 1 + (static_cast<double>(t) - 1) * m_times;  // at the end, or past it
    if (t < 1) {
        const double at = static_cast<double>(t) * m_times;
        turn = at < 0 ? 0 : static_cast<int>(std::floor(at));
        local = at - turn;
    }
    // An ease may run backwards, but finished turns are not undone: the current turn waits at its
    // start.
    if (turn < m_done) {
        turn = m_done;
        local = 0;
    }
    // Turns skipped by a big jump in t are each run to their end and restarted, so their effects
    // still happen and the next turn starts from where they left the target.
    while (m_done < turn) {
        inner->applyProgress(1);
        if (!m_target) return;
        inner->stop();
        ++m_done;
        inner->start(m_target);
    }
    inner->applyProgress(static_cast<float>(local));
}

void Repeat::stop() {
    if (m_inner && m_inner->getTarget()) m_inner->stop();
    TimedAction::stop();
}

}  // namespace engine
