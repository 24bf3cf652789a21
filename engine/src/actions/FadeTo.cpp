/*
 * Moves the target's opacity in a straight line from its value at start to m_to.
 */
#include "engine/actions/FadeTo.h"

#include <algorithm>
#include <cmath>

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    a->setDuration(duration);
    a->m_to = opacity;
    return actions::autoreleased(a);
}

void FadeTo::start(Node* target) {
    TimedAction::start(target);
    m_from = target->getOpacity();
}

void FadeTo::applyProgress(float t) {
    if (!m_target) return;
    const float v = static_cast<float>(m_from) + (static_cast<float>(m_to) - static_cast<float>(m_from)) * t;
    // An overshooting ease passes t above 1: from 200 to 255, t 1.09 gives about 260, which would
    // wrap round in a byte without the clamp.
    m_target->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f))));
}

}  // namespace engine
