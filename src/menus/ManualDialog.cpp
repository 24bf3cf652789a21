/*
 * Fills a modal box with the localized rules text and a close button. Positions are offsets from
 * the box's centre, while sizes come from the content size, the window and the display scale.
 */
#include "menus/ManualDialog.h"

#include "app/DialogParts.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "app/SoundEffect.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"

using namespace engine;

ManualDialog* ManualDialog::create() { return createAutoreleased<ManualDialog>(); }

ManualDialog::ManualDialog() : ModalDialog(Size(0.9f, 0.9f)) {}

void ManualDialog::fill(Node* contentNode, const Size& content) {
    const Size win = Director::getInstance()->getSceneSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    // Bottom-anchored on the window's bottom edge with a box of the content
    // height, so top alignment starts the text 0.05 H below the content top.
    Label* text = Label::create(LocalizedString("MANUAL_DETAIL"), kGameFont, 22 * s,
                                       Size(static_cast<float>(static_cast<int>(0.85f * content.width)),
                                            static_cast<float>(static_cast<int>(content.height))),
                                       TextHAlignment::Left, TextVAlignment::Top);
    text->setAnchorPoint(Vec2(0.5f, 0));
    // With a window height of 1000 the content is 900 high, so the text box runs from -500 to 400
    // and the content's top edge lies at 450.
    text->setPosition(0, -win.height / 2);
    text->setTextColor(Color4(255, 255, 255, 255));
    contentNode->addChild(text);

    Button* close = makeDialogButton(Size(0.35f * content.width, 0.08f * win.height), Vec2(0, -0.42f * content.height),
                                     32 * s, "BTN_TITLE_CLOSE", [this] {
        // The sound comes first because removal can end the dialog's life; nothing after it may
        // touch the dialog.
        playEffect("se_close.mp3");
        removeFromParent();
    });
    close->setColor(Color3(204, 204, 204));
    contentNode->addChild(close, 1);
}
