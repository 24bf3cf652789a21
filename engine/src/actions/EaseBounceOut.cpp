#include "engine/actions/EaseBounceOut.h"

namespace engine {

EaseBounceOut* EaseBounceOut::create(TimedAction* action) { return wrap<EaseBounceOut>(action); }

float EaseBounceOut::ease(float t) const {
    // Four arcs of one parabola, each lower than the one before.
    if (t >= 1) return 1;
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace engine
