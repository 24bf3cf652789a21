#include "menus/ReviewDialog.h"

#include "BuildSettings.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Button.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";

Button* makeButton(const Size& size, const Vec2& position, float fontSize, const char* titleKey) {
    Button* button = Button::create("btn_common.png");
    button->setScale9Enabled(true);
    button->setContentSize(size);
    button->setPosition(position);
    button->setTouchEnabled(true);
    button->setTitleFontName(kFont);
    button->setTitleFontSize(fontSize);
    button->setTitleColor(Color3(0, 0, 0));
    button->setTitleText(LocalizedString(titleKey, ""));
    return button;
}

}  // namespace

ReviewDialog* ReviewDialog::create() { return createAutoreleased<ReviewDialog>(); }

ReviewDialog::ReviewDialog() {
    touchListener = TouchListener::create();
    touchListener->setSwallowTouches(true);
    touchListener->onBegan = [](Touch*, TouchEvent*) { return true; };
    touchListener->retain();
    Director::getInstance()->getTouchDispatcher()->addListenerWithSceneGraphPriority(touchListener, this);
}

ReviewDialog::~ReviewDialog() {
    if (touchListener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(touchListener);
        touchListener->release();
    }
}

bool ReviewDialog::init() {
    if (!initWithColor(Color4(0, 0, 0, 128))) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Node* box = Node::create();
    box->setPosition(0.5f * win.width, 0.5f * win.height);
    const Size boxSize(0.9f * win.width, 0.4f * win.height);
    box->setContentSize(boxSize);
    addChild(box);

    NineSliceSprite* background = NineSliceSprite::create("com_dialog.png");
    background->setContentSize(Size(boxSize.width - 30, boxSize.height - 30));
    background->setPosition(0, 0);
    box->addChild(background);

    Label* title = Label::createWithTTF(LocalizedString("REVIEW_TITLE", ""), kFont, 42 * s);
    title->setPosition(0, 0.3f * boxSize.height);
    title->setTextColor(Color4(255, 255, 255, 255));
    box->addChild(title);

    Label* detail = Label::createWithTTF(LocalizedString("REVIEW_DETAIL"), kFont, 26 * s, Size(0, 0),
                                         TextHAlignment::Left, TextVAlignment::Center);
    detail->setAnchorPoint(Vec2(0.5f, 0.25f));
    detail->setPosition(0, 0);
    detail->setTextColor(Color4(255, 255, 255, 255));
    box->addChild(detail);

    const Size buttonSize(0.35f * boxSize.width, 0.2f * boxSize.height);
    Button* no = makeButton(buttonSize, Vec2(-0.25f * boxSize.width, -0.275f * boxSize.height), 32 * s,
                            "REVIEW_BTN_NO");
    no->addTouchEventListener([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        removeFromParent();
    });
    box->addChild(no, 1);

    Button* yes = makeButton(buttonSize, Vec2(0.25f * boxSize.width, no->getPositionY()), 32 * s, "REVIEW_BTN_YES");
    yes->setColor(Color3(135, 206, 250));
    yes->addTouchEventListener([this](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        Device::openURL(settings::kReviewPage);
        removeFromParent();
    });
    box->addChild(yes, 1);

    box->setScale(0);
    box->runAction(EaseBackOut::create(ScaleTo::create(0.25f, 1.0f)));
    return true;
}
