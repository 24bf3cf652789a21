#pragma once
#include "engine/actions/Action.h"
#include "engine/core/Ref.h"

namespace engine {

// Runs an action again each time it ends, for as long as it is running.
class RepeatForever : public Action {
public:
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    float getDuration() const override { return -1; }
    void stop() override;

private:
    Ref<Action> m_inner;
};

}  // namespace engine
