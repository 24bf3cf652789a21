#pragma once
#include "engine/actions/TimedAction.h"
#include "engine/core/Geometry.h"

namespace engine {

// Jumps `jumps` times by parabolic arcs of `height` while moving by delta.
class JumpBy : public TimedAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void start(Node* target) override;
    void applyProgress(float t) override;

private:
    Vec2 m_delta, m_start, m_previous;
    float m_height = 0;
    int m_jumps = 1;
};

}  // namespace engine
