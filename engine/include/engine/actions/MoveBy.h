#pragma once
#include "engine/actions/TimedAction.h"
#include "engine/core/Geometry.h"

namespace engine {

// Moves compose: each frame a move adds its own displacement to wherever the
// node stands, so two moves running together add up.
class MoveBy : public TimedAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void start(Node* target) override;
    void applyProgress(float t) override;

protected:
    Vec2 m_delta, m_start, m_previous;
};

}  // namespace engine
