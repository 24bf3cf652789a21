#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/actions/TimedAction.h"
#include "engine/core/Ref.h"

namespace engine {

// Runs actions one after another. The actions are retained.
class Sequence : public TimedAction {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Under an easing: the parts before the one that t falls in stand at
    // their end, the ones after it at their start. A sequence holding an
    // endless action has no progress to apply.
    void applyProgress(float t) override;
    void stop() override;

private:
    std::vector<Ref<Action>> m_actions;
    size_t m_current = 0;
    size_t m_reached = 0;  // the last part started in this run
};

}  // namespace engine
