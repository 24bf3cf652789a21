#pragma once
#include <initializer_list>
#include <vector>

#include "engine/actions/TimedAction.h"
#include "engine/core/Ref.h"

namespace engine {

// Runs actions together; done when the longest is done. The actions are
// retained.
class Parallel : public TimedAction {
public:
    static Parallel* create(std::initializer_list<Action*> actions);
    static Parallel* create(const std::vector<Action*>& actions);
    ~Parallel() override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Under an easing each part follows the same clock: a shorter part stands
    // at its end once its time is up, and every part overshoots as far as
    // the whole does.
    void applyProgress(float t) override;
    void stop() override;

private:
    std::vector<Ref<Action>> m_actions;
};

}  // namespace engine
