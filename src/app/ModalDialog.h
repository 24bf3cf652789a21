#pragma once
#include <memory>
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"

namespace engine {
class TouchListener;
}

// A box over a dimmed window. From construction to destruction it takes
// every touch that nothing drawn above it takes, so nothing beneath reacts.
// Set-up dims the window, puts the box at its centre, lets the subclass fill
// it and pops it in.
class ModalDialog : public engine::ColorLayer {
public:
    ~ModalDialog() override;
    bool init() final;

protected:
    // boxShare: the box's width and height as shares of the window's.
    explicit ModalDialog(const engine::Size& boxShare);
    // Adds the dialog's contents to contentNode, whose origin is the centre
    // of the box and of the window.
    virtual void fill(engine::Node* contentNode, const engine::Size& boxSize) = 0;

private:
    engine::Size boxShare;
    std::shared_ptr<engine::TouchListener> touchListener;
};
