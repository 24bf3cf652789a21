/*
 * Eases by running past the end value and then settling back on it.
 */
#include "engine/actions/EaseBackOut.h"

namespace engine {

EaseBackOut* EaseBackOut::create(TimedAction* action) { return wrap<EaseBackOut>(action); }

float EaseBackOut::ease(float t) const {
    const float overshoot = 1.70158f;
    t -= 1;
    // From 0 at t 0 it reaches about 1.09 at t 0.5 and comes back to 1 at t 1.
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

}  // namespace engine
