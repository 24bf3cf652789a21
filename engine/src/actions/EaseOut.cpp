/*
 * Eases by a power curve that is fast first and slow later for rates above 1: rate 2 turns 0.25
 * into 0.5.
 */
#include "engine/actions/EaseOut.h"

#include <cmath>

namespace engine {

EaseOut* EaseOut::create(TimedAction* action, float rate) {
    EaseOut* a = wrap<EaseOut>(action);
    a->m_rate = rate;
    return a;
}

float EaseOut::ease(float t) const {
    // A negative t, as an outer ease may pass, would make pow return NaN.
    if (t <= 0) return 0;
    return std::pow(t, 1.0f / m_rate);
}

}  // namespace engine
