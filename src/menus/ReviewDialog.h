#pragma once
#include "app/ModalDialog.h"

// Asks the player to rate the game: "Yes" opens the store page, "No" just
// closes. Modal while it exists; either button removes it from its parent.
class ReviewDialog : public ModalDialog {
public:
    static ReviewDialog* create();
    ReviewDialog();
    const char* getTypeName() const override { return "ReviewDialog"; }

protected:
    void fill(engine::Node* contentNode, const engine::Size& boxSize) override;
};
