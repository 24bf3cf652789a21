#pragma once
#include "engine/actions/TimedAction.h"

namespace engine {

// Removes the target from its parent (with clean-up) when it runs.
class RemoveFromParent : public TimedAction {
public:
    static RemoveFromParent* create();
    void start(Node* target) override;
    void applyProgress(float t) override;

private:
    bool m_done = false;
};

}  // namespace engine
