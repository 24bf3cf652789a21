#pragma once
#include "engine/actions/Action.h"

namespace engine {

// An action over a fixed duration. Stepping turns the time run so far into
// progress and applies it; an easing applies its own remapped progress.
class TimedAction : public Action {
public:
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getDuration() const override { return m_duration; }
    float getElapsed() const { return m_elapsed; }
    // Puts the target where the action has it at progress t: 0 at the start,
    // 1 at the end. Easings pass values outside [0, 1] and may go back.
    virtual void applyProgress(float t) = 0;

protected:
    void setDuration(float d);
    // Adds dt to the clock (kept in double so that long runs of float frame
    // times still meet their deadlines) and returns the new elapsed time.
    double advance(float dt);
    float m_duration = 0;
    float m_elapsed = 0;
    double m_clock = 0;
    bool m_firstStep = true;
};

}  // namespace engine
