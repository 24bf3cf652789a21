#pragma once
#include "engine/actions/TimedAction.h"
#include "engine/core/Ref.h"

namespace engine {

// Runs an action `times` times, each turn starting where the last one ended.
// The action is retained.
class Repeat : public TimedAction {
public:
    static Repeat* create(Action* action, int times);
    ~Repeat() override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Under an easing, progress that falls back past the start of the
    // current turn stays at that start: a finished turn is not undone.
    void applyProgress(float t) override;
    void stop() override;

private:
    Ref<Action> m_inner;
    int m_times = 1;
    int m_done = 0;  // turns finished (under an easing: the current turn)
};

}  // namespace engine
