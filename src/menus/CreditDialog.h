#pragma once
#include "engine/Node.h"

namespace engine {
class TouchListener;
}

// Who made the game: a title and three credits in a box over a dimmed
// screen; the program and voice credits are links.
class CreditDialog : public engine::ColorLayer {
public:
    static CreditDialog* create();
    CreditDialog();
    ~CreditDialog() override;
    bool init() override;
    const char* getTypeName() const override { return "CreditDialog"; }

private:
    engine::TouchListener* touchListener = nullptr;
};
