#pragma once
#include "app/ModalDialog.h"

// Who made the game: a title and three credits in a box over a dimmed
// screen; the program and voice credits are links.
class CreditDialog : public ModalDialog {
public:
    static CreditDialog* create();
    CreditDialog();
    const char* getTypeName() const override { return "CreditDialog"; }

protected:
    void fill(engine::Node* contentNode, const engine::Size& boxSize) override;
};
