#pragma once
#include <functional>

#include "engine/actions/TimedAction.h"

namespace engine {

// Runs a function once each time it runs (it takes no time).
class CallFunction : public TimedAction {
public:
    static CallFunction* create(std::function<void()> fn);
    void start(Node* target) override;
    void applyProgress(float t) override;

private:
    std::function<void()> m_fn;
    bool m_called = false;
};

}  // namespace engine
