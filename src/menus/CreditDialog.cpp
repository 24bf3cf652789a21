#include "menus/CreditDialog.h"

#include <string>

#include "BuildSettings.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "rules/KMathUtils.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";

Label* makeCredit(const char* key, float fontSize) {
    Label* label = Label::createWithTTF(LocalizedString(key, ""), kFont, fontSize);
    label->setTextColor(Color4(255, 255, 255, 255));
    return label;
}

// While the box is still at scale 0 a label has no area on screen; its
// degenerate transform would map every touch onto the label's origin.
bool hasArea(const Node* node) {
    const Transform t = node->getNodeToWorldTransform();
    return t.a * t.d - t.b * t.c != 0.0f;
}

// A link acts when the finger goes down inside the label's own box. The
// listener does not swallow, so the dialog's own listener takes the touch
// afterwards and the dialog stays open.
void addLink(Label* label, const std::string& address) {
    TouchListener* link = TouchListener::create();
    link->setSwallowTouches(false);
    link->onBegan = [address](Touch* touch, TouchEvent* event) {
        const Node* target = event ? event->getCurrentTarget() : nullptr;
        if (target && hasArea(target) && KMathUtils::isTouchEvent(touch, event)) Device::openURL(address);
        return true;
    };
    Director::getInstance()->getTouchDispatcher()->addListenerWithSceneGraphPriority(link, label);
}

}  // namespace

CreditDialog* CreditDialog::create() {
    auto* dialog = new CreditDialog();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

CreditDialog::CreditDialog() {
    touchListener = TouchListener::create();
    touchListener->setSwallowTouches(true);
    touchListener->onBegan = [](Touch*, TouchEvent*) { return true; };
    touchListener->retain();
    Director::getInstance()->getTouchDispatcher()->addListenerWithSceneGraphPriority(touchListener, this);
}

CreditDialog::~CreditDialog() {
    if (touchListener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(touchListener);
        touchListener->release();
    }
}

bool CreditDialog::init() {
    if (!initWithColor(Color4(0, 0, 0, 128))) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Node* contentNode = Node::create();
    contentNode->setPosition(win.width / 2, win.height / 2);
    const Size content(0.9f * win.width, 0.4f * win.height);
    contentNode->setContentSize(content);
    addChild(contentNode);

    NineSliceSprite* box = NineSliceSprite::create("com_dialog.png");
    box->setContentSize(Size(content.width - 30, content.height - 30));
    box->setPosition(0, 0);
    contentNode->addChild(box);

    Label* title = makeCredit("CREDIT_TITLE", 42 * s);
    title->setPosition(0, 0.35f * content.height);
    contentNode->addChild(title);
    const float titleH = title->getContentSize().height;

    Label* program = makeCredit("CREDIT_PROGRAM", 26 * s);
    program->setAnchorPoint(Vec2(0.5f, 0));
    program->setPosition(0, titleH);
    contentNode->addChild(program);
    addLink(program, settings::kMakerPage);
    const float programY = program->getPositionY();
    const float programH = program->getContentSize().height;

    Label* illust = makeCredit("CREDIT_ILLUST", 26 * s);
    illust->setAnchorPoint(Vec2(0.5f, 0));
    illust->setPosition(0, programY - 1.5f * programH);
    contentNode->addChild(illust);
    const float illustY = illust->getPositionY();
    const float illustH = illust->getContentSize().height;

    Label* voice = makeCredit("CREDIT_VOICE", 26 * s);
    voice->setAnchorPoint(Vec2(0.5f, 0));
    voice->setPosition(0, illustY - 1.5f * illustH);
    contentNode->addChild(voice);
    addLink(voice, settings::kContributorSite);

    Button* close = Button::create("btn_common.png");
    close->setScale9Enabled(true);
    close->setContentSize(Size(0.35f * content.width, 0.08f * win.height));
    close->setPosition(0, -0.32f * content.height);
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
