#include "menus/ManualDialog.h"

#include "app/DialogParts.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Director.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";

}  // namespace

ManualDialog* ManualDialog::create() { return createAutoreleased<ManualDialog>(); }

ManualDialog::ManualDialog() { touchListener = addSwallowingListener(this); }

ManualDialog::~ManualDialog() { removeListener(touchListener); }

bool ManualDialog::init() {
    if (!initWithColor(Color4(0, 0, 0, 128))) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    const Size content(0.9f * win.width, 0.9f * win.height);
    Node* contentNode = addDialogPanel(this, Vec2(win.width / 2, win.height / 2), content);

    // Bottom-anchored on the window's bottom edge with a box of the content
    // height, so top alignment starts the text 0.05 H below the content top.
    Label* text = Label::create(LocalizedString("MANUAL_DETAIL"), kFont, 22 * s,
                                       Size(static_cast<float>(static_cast<int>(0.85f * content.width)),
                                            static_cast<float>(static_cast<int>(content.height))),
                                       TextHAlignment::Left, TextVAlignment::Top);
    text->setAnchorPoint(Vec2(0.5f, 0));
    text->setPosition(0, -win.height / 2);
    text->setTextColor(Color4(255, 255, 255, 255));
    contentNode->addChild(text);

    Button* close = makeDialogButton(Size(0.35f * content.width, 0.08f * win.height), Vec2(0, -0.42f * content.height),
                                     32 * s, "BTN_TITLE_CLOSE", [this] {
        Audio::getInstance()->playEffect("se_close.mp3", false, 1.0f, 0.0f, 1.0f);
        removeFromParent();
    });
    close->setColor(Color3(204, 204, 204));
    contentNode->addChild(close, 1);

    popIn(contentNode);
    return true;
}
