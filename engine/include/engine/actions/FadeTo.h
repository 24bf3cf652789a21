/*
 * Brings the target's opacity to a given value over the duration.
 */
#pragma once
#include <cstdint>

#include "engine/actions/TimedAction.h"

namespace engine {

class FadeTo : public TimedAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void start(Node* target) override;
    // Easings may pass t above 1 or below 0.
    void applyProgress(float t) override;

private:
    uint8_t m_from = 255, m_to = 255;
};

}  // namespace engine
