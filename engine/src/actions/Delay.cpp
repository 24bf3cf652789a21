/*
 * Adds nothing but a duration to its base, so it can fill time between other actions.
 */
#include "engine/actions/Delay.h"

#include "actions/ActionSupport.h"

namespace engine {

Delay* Delay::create(float duration) {
    auto* a = new Delay();
    a->setDuration(duration);
    return actions::autoreleased(a);
}

}  // namespace engine
