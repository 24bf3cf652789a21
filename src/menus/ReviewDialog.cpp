/*
 * Fills a modal box with a title, a question and two buttons side by side. Both buttons end by
 * removing the dialog, and only the accepting one opens the review page first.
 */
#include "menus/ReviewDialog.h"

#include "BuildSettings.h"
#include "app/DialogParts.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "engine/core/Device.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"

using namespace engine;

ReviewDialog* ReviewDialog::create() { return createAutoreleased<ReviewDialog>(); }

ReviewDialog::ReviewDialog() : ModalDialog(Size(0.9f, 0.4f)) {}

void ReviewDialog::fill(Node* box, const Size& boxSize) {
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Label* title = Label::create(LocalizedString("REVIEW_TITLE", ""), kGameFont, 42 * s);
    title->setPosition(0, 0.3f * boxSize.height);
    title->setTextColor(Color4(255, 255, 255, 255));
    box->addChild(title);

    Label* detail = Label::create(LocalizedString("REVIEW_DETAIL"), kGameFont, 26 * s, Size(0, 0),
                                         TextHAlignment::Left, TextVAlignment::Center);
    // A quarter of the text's height lies below the box's centre and three quarters above, which
    // keeps it clear of the buttons.
    detail->setAnchorPoint(Vec2(0.5f, 0.25f));
    detail->setPosition(0, 0);
    detail->setTextColor(Color4(255, 255, 255, 255));
    box->addChild(detail);

    // With centres at a quarter of the width either side, the buttons cover 0.075 to 0.425 of the
    // width from the centre, leaving a gap of 0.15.
    const Size buttonSize(0.35f * boxSize.width, 0.2f * boxSize.height);
    Button* no = makeDialogButton(buttonSize, Vec2(-0.25f * boxSize.width, -0.275f * boxSize.height), 32 * s,
                                  "REVIEW_BTN_NO", [this] { removeFromParent(); });
    box->addChild(no, 1);

    // Takes its height from the other button, so moving that one keeps the pair level.
    Button* yes = makeDialogButton(buttonSize, Vec2(0.25f * boxSize.width, no->getPositionY()), 32 * s,
                                   "REVIEW_BTN_YES", [this] {
        Device::openURL(settings::kReviewPage);
        removeFromParent();
    });
    yes->setColor(Color3(135, 206, 250));
    box->addChild(yes, 1);
}
