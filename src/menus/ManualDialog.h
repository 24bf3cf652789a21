#pragma once
#include "app/ModalDialog.h"

// The rules of the game in a box over a dimmed screen. It takes every touch
// that its close button does not, so nothing beneath it reacts until it is
// closed; closing removes it from its parent.
class ManualDialog : public ModalDialog {
public:
    static ManualDialog* create();
    ManualDialog();
    const char* getTypeName() const override { return "ManualDialog"; }

protected:
    void fill(engine::Node* contentNode, const engine::Size& boxSize) override;
};
