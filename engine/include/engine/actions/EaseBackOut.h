#pragma once
#include "engine/actions/Easing.h"

namespace engine {

// Overshoots past the end and settles back.
class EaseBackOut : public Easing {
public:
    static EaseBackOut* create(TimedAction* action);
    float ease(float t) const override;
};

}  // namespace engine
