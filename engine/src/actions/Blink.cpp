/*
 * Switches the target between hidden and shown over the duration. The visibility found at start is
 * put back at the end and also on an early stop.
 */
#include "engine/actions/Blink.h"

#include <algorithm>
#include <cmath>

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->setDuration(duration);
    // At least 1, since applyProgress divides by it.
    a->m_times = std::max(1, times);
    return actions::autoreleased(a);
}

void Blink::start(Node* target) {
    TimedAction::start(target);
    m_originalVisible = target->isVisible();
}

void Blink::applyProgress(float t) {
    if (!m_target) return;
    if (t >= 1) {
        m_target->setVisible(m_originalVisible);
        return;
    }
    // Each of the `times` slices: hidden for its first half, shown for the second.
    const float slice = 1.0f / static_cast<float>(m_times);
    // With m_times 2 a slice is 0.5: t 0.1 hides, t 0.3 shows, and t 0.6 leaves 0.1 and hides
    // again.
    m_target->setVisible(std::fmod(t, slice) > slice / 2);
}

void Blink::stop() {
    if (m_target) m_target->setVisible(m_originalVisible);
    TimedAction::stop();
}

}  // namespace engine
