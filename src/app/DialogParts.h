#pragma once
#include <memory>
#include <functional>

#include "engine/core/Geometry.h"

namespace engine {
class Button;
class Node;
class TouchListener;
}

// Pieces shared by the game's modal layers, dialog boxes and buttons.

// A listener that claims every touch that begins and keeps it, so
// nothing behind its node sees the touch.
std::shared_ptr<engine::TouchListener> makeExclusiveListener();

// Registers an exclusive listener at owner's scene-graph priority and hands
// it back: the owner keeps it and gives it to removeListener when it stops
// being modal, at the latest in its destructor.
std::shared_ptr<engine::TouchListener> addExclusiveListener(engine::Node* owner);

// Unregisters a listener from addExclusiveListener and lets go of it; an
// empty one is left as it is.
void removeListener(std::shared_ptr<engine::TouchListener>& listener);

// The box of a dialog: a node of `size` centred at `position` in parent, with
// the dialog frame drawn inside it. The dialog's contents go into the node,
// whose origin is the box's centre.
engine::Node* addDialogPanel(engine::Node* parent, const engine::Vec2& position, const engine::Size& size);

// Grows a dialog box from nothing to its full size.
void popIn(engine::Node* panel);

// A dialog's button: the common image stretched to `size`, at `position`,
// titled in black with the text under titleKey. onEnded, when given, runs
// when a press is released on the button.
engine::Button* makeDialogButton(const engine::Size& size, const engine::Vec2& position, float fontSize,
                                 const char* titleKey, std::function<void()> onEnded = {});

// Opens a button that is already in parent: it is squashed flat and takes no
// touch while two ornaments (the right one mirrored) slide from its middle
// out to its ends; then it grows to full height and takes touches. The
// ornaments go into parent at z-order 1.
void openBetweenOrnaments(engine::Node* parent, engine::Button* button, const char* ornamentImage);
