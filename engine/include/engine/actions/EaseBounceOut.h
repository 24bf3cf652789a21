#pragma once
#include "engine/actions/Easing.h"

namespace engine {

// Lands with decreasing bounces.
class EaseBounceOut : public Easing {
public:
    static EaseBounceOut* create(TimedAction* action);
    float ease(float t) const override;
};

}  // namespace engine
