/*
 * Brings the target's horizontal and vertical scale to given end values over the duration.
 */
#pragma once
#include "engine/actions/TimedAction.h"

namespace engine {

class ScaleTo : public TimedAction {
public:
    // One factor for both axes.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void start(Node* target) override;
    void applyProgress(float t) override;

private:
    float m_startX = 1, m_startY = 1, m_endX = 1, m_endY = 1;
};

}  // namespace engine
