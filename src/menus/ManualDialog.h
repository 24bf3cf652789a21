#pragma once
#include "engine/Node.h"

namespace engine {
class TouchListener;
}

// The rules of the game in a box over a dimmed screen. It takes every touch
// that its close button does not, so nothing beneath it reacts until it is
// closed; closing removes it from its parent.
class ManualDialog : public engine::ColorLayer {
public:
    static ManualDialog* create();
    ManualDialog();
    ~ManualDialog() override;
    bool init() override;
    const char* getTypeName() const override { return "ManualDialog"; }

private:
    engine::TouchListener* touchListener = nullptr;  // retained
};
