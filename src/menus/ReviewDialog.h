#pragma once
#include "engine/Node.h"

namespace engine {
class TouchListener;
}

// Asks the player to rate the game: "Yes" opens the store page, "No" just
// closes. Modal while it exists; either button removes it from its parent.
class ReviewDialog : public engine::ColorLayer {
public:
    static ReviewDialog* create();
    ReviewDialog();
    ~ReviewDialog() override;
    bool init() override;
    const char* getTypeName() const override { return "ReviewDialog"; }

private:
    engine::TouchListener* touchListener = nullptr;  // retained
};
