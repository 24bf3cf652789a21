/*
 * Runs its actions together on one target. step() drives each by frame time and stops it when it
 * finishes, so a null target marks a finished one; applyProgress() instead sets them all from one
 * outer progress, as an easing around the group does.
 */
#include "engine/actions/Parallel.h"

#include <algorithm>

#include "actions/ActionSupport.h"

namespace engine {

Parallel* Parallel::create(std::initializer_list<Action*> actions) { return create(std::vector<Action*>(actions)); }

Parallel* Parallel::create(const std::vector<Action*>& actions) {
    auto* a = new Parallel();
    a->m_actions = actions::holdAll(actions);
    // Negative when one action never ends; applyProgress then does nothing.
    a->m_duration = actions::combinedDuration(a->m_actions, false);
    return actions::autoreleased(a);
}

Parallel::~Parallel() = default;

void Parallel::start(Node* target) {
    TimedAction::start(target);
    for (const Ref<Action>& a : m_actions) a->start(target);
}

void Parallel::step(float dt) {
    advance(dt);
    for (const Ref<Action>& a : m_actions) {
        if (!a->getTarget()) continue;  // finished earlier
        a->step(dt);
        // The step may have stopped this group, which has already stopped the other actions.
        if (!m_target) return;
        if (a->isDone()) a->stop();
    }
}

bool Parallel::isDone() const {
    // Without this a group with no actions would count as done before its first step.
    if (m_firstStep) return false;
    for (const Ref<Action>& a : m_actions)
        if (a->getTarget() && !a->isDone()) return false;
    return true;
}

void Parallel::applyProgress(float t) {
    if (m_duration < 0 || !m_target) return;
    const double at = static_cast<double>(t) * m_duration;
    const double lo = std::min(0.0, static_cast<double>(t)), hi = std::max(1.0, static_cast<double>(t));
    for (const Ref<Action>& a : m_actions) {
        auto* timed = dynamic_cast<TimedAction*>(a.get());
        if (!timed) continue;
        const double d = timed->getDuration();
        // In a group of duration 2, an action of duration 1 is at 0.5 when t is 0.25 and stays at
        // 1 from t 0.5 on. The bounds widen with t, so t 1.1 lets actions overshoot to 1.1 as
        // well. One without duration goes straight to its end.
        timed->applyProgress(static_cast<float>(d > 0 ? std::clamp(at / d, lo, hi) : hi));
        if (!m_target) return;
    }
}

void Parallel::stop() {
    actions::stopRunning(m_actions);
    TimedAction::stop();
}

}  // namespace engine
