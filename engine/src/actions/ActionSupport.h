#pragma once
// Helpers shared by the action implementations.
#include <algorithm>
#include <vector>

#include "engine/actions/TimedAction.h"
#include "engine/core/Ref.h"

namespace engine {
namespace actions {

// Float frame times summed over many frames fall a hair short of round
// durations; an action counts as finished within this much of its end.
constexpr double kTimeSlack = 1e-5;

inline bool reached(double elapsed, double duration) { return elapsed + kTimeSlack >= duration; }

// Time an action ran past its end in its last step, handed on to what follows.
inline float leftover(const Action* a) {
    if (const auto* timed = dynamic_cast<const TimedAction*>(a))
        return std::max(0.0f, timed->getElapsed() - timed->getDuration());
    return 0;
}

template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

// The non-null actions, held.
inline std::vector<Ref<Action>> holdAll(const std::vector<Action*>& actions) {
    std::vector<Ref<Action>> out;
    for (Action* a : actions)
        if (a) out.emplace_back(a);
    return out;
}

// The duration of actions run one after another (sequential) or together;
// negative when one of them never ends.
inline float combinedDuration(const std::vector<Ref<Action>>& actions, bool sequential) {
    float total = 0;
    for (const Ref<Action>& a : actions) {
        const float d = a->getDuration();
        if (d < 0) return -1;
        total = sequential ? total + d : std::max(total, d);
    }
    return total;
}

// Stops every action that is still running.
inline void stopRunning(const std::vector<Ref<Action>>& actions) {
    for (const Ref<Action>& a : actions)
        if (a->getTarget()) a->stop();
}

}  // namespace actions
}  // namespace engine
