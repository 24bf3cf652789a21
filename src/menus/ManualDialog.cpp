#include "menus/ManualDialog.h"

#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";

}  // namespace

ManualDialog* ManualDialog::create() { return createAutoreleased<ManualDialog>(); }

ManualDialog::ManualDialog() {
    touchListener = TouchListener::create();
    touchListener->setSwallowTouches(true);
    touchListener->onBegan = [](Touch*, TouchEvent*) { return true; };
    touchListener->retain();
    Director::getInstance()->getTouchDispatcher()->addListenerWithSceneGraphPriority(touchListener, this);
}

ManualDialog::~ManualDialog() {
    if (touchListener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(touchListener);
        touchListener->release();
    }
}

bool ManualDialog::init() {
    if (!initWithColor(Color4(0, 0, 0, 128))) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Node* contentNode = Node::create();
    contentNode->setPosition(win.width / 2, win.height / 2);
    const Size content(0.9f * win.width, 0.9f * win.height);
    contentNode->setContentSize(content);
    addChild(contentNode);

    // The 30-unit margin is fixed, not scaled: it only keeps the box's
    // shadow inside the content area.
    NineSliceSprite* box = NineSliceSprite::create("com_dialog.png");
    box->setContentSize(Size(content.width - 30, content.height - 30));
    box->setPosition(0, 0);
    contentNode->addChild(box);

    // Bottom-anchored on the window's bottom edge with a box of the content
    // height, so top alignment starts the text 0.05 H below the content top.
    Label* text = Label::createWithTTF(LocalizedString("MANUAL_DETAIL"), kFont, 22 * s,
                                       Size(static_cast<float>(static_cast<int>(0.85f * content.width)),
                                            static_cast<float>(static_cast<int>(content.height))),
                                       TextHAlignment::Left, TextVAlignment::Top);
    text->setAnchorPoint(Vec2(0.5f, 0));
    text->setPosition(0, -win.height / 2);
    text->setTextColor(Color4(255, 255, 255, 255));
    contentNode->addChild(text);

    Button* close = Button::create("btn_common.png");
    close->setScale9Enabled(true);
    close->setContentSize(Size(0.35f * content.width, 0.08f * win.height));
    close->setPosition(0, -0.42f * content.height);
    close->setColor(Color3(204, 204, 204));
    close->setTouchEnabled(true);
    close->setTitleFontName(kFont);
    close->setTitleFontSize(32 * s);
    close->setTitleColor(Color3(0, 0, 0));
    close->setTitleText(LocalizedString("BTN_TITLE_CLOSE", ""));
    close->addTouchEventListener([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        Audio::getInstance()->playEffect("se_close.mp3", false, 1.0f, 0.0f, 1.0f);
        removeFromParent();
    });
    contentNode->addChild(close, 1);

    contentNode->setScale(0);
    contentNode->runAction(EaseBackOut::create(ScaleTo::create(0.25f, 1.0f)));
    return true;
}
