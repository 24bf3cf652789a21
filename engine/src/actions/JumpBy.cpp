/*
 * Moves the target by m_delta in a straight line with m_jumps equal hops on top. Positions are
 * worked out from the start point, so rounding does not add up over the frames.
 */
#include "engine/actions/JumpBy.h"

#include <algorithm>
#include <cmath>

#include "actions/ActionSupport.h"
#include "engine/scene/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->setDuration(duration);
    a->m_delta = delta;
    a->m_height = height;
    a->m_jumps = std::max(1, jumps);
    return actions::autoreleased(a);
}

void JumpBy::start(Node* target) {
    TimedAction::start(target);
    m_start = m_previous = target->getPosition();
}

void JumpBy::applyProgress(float t) {
    if (!m_target) return;
    // Each jump is a parabola 0 -> height -> 0 over its share of the time.
    const float phase = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    // With 2 jumps and height 40, t 0.125 gives phase 0.25 and lift 30, and t 0.25 the full 40.
    // From t 1 on there is no lift, so an overshoot does not begin another hop.
    const float lift = (t >= 1) ? 0 : m_height * 4 * phase * (1 - phase);
    // A shift made by something else since the last frame moves the path along instead of being
    // overwritten.
    m_start += m_target->getPosition() - m_previous;
    const Vec2 p = m_start + Vec2(m_delta.x * t, m_delta.y * t + lift);
    m_target->setPosition(p);
    m_previous = p;
}

}  // namespace engine
