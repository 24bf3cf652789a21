#pragma once
#include "engine/actions/Easing.h"

namespace engine {

// t^(1/rate): fast start, slow end.
class EaseOut : public Easing {
public:
    static EaseOut* create(TimedAction* action, float rate);
    float ease(float t) const override;

private:
    float m_rate = 2;
};

}  // namespace engine
