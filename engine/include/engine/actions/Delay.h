/*
 * Lets its duration run out on the inherited clock, changing nothing.
 */
#pragma once
#include "engine/actions/TimedAction.h"

namespace engine {

class Delay : public TimedAction {
public:
    static Delay* create(float duration);
    void applyProgress(float) override {}
};

}  // namespace engine
