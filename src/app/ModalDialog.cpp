/*
 * Builds a modal box from window shares; shares of 0.8 and 0.5 in a 640 by 1136 scene give 512 by
 * 568.
 */
#include "app/ModalDialog.h"

#include "app/DialogParts.h"
#include "engine/scene/Director.h"

using namespace engine;

ModalDialog::ModalDialog(const Size& boxShare) : boxShare(boxShare) { touchListener = addExclusiveListener(this); }

ModalDialog::~ModalDialog() { removeListener(touchListener); }

bool ModalDialog::init() {
    if (!ColorLayer::init(Color4(0, 0, 0, 128))) return false;
    const Size win = Director::getInstance()->getSceneSize();
    const Size box(boxShare.width * win.width, boxShare.height * win.height);
    Node* contentNode = addDialogPanel(this, Vec2(win.width / 2, win.height / 2), box);
    // Virtual, so called from init: during construction the subclass's part would not exist yet.
    fill(contentNode, box);
    popIn(contentNode);
    return true;
}
