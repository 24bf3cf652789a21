#pragma once
#include "engine/actions/TimedAction.h"

namespace engine {

// Toggles visibility `times` times over the duration; restores the original
// visibility when it ends.
class Blink : public TimedAction {
public:
    static Blink* create(float duration, int times);
    void start(Node* target) override;
    void applyProgress(float t) override;
    void stop() override;

private:
    int m_times = 1;
    bool m_originalVisible = true;
};

}  // namespace engine
