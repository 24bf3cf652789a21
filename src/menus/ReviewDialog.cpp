#include "menus/ReviewDialog.h"

#include "BuildSettings.h"
#include "app/DialogParts.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Button.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/text/Label.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";

}  // namespace

ReviewDialog* ReviewDialog::create() { return createAutoreleased<ReviewDialog>(); }

ReviewDialog::ReviewDialog() { touchListener = addSwallowingListener(this); }

ReviewDialog::~ReviewDialog() { removeListener(touchListener); }

bool ReviewDialog::init() {
    if (!initWithColor(Color4(0, 0, 0, 128))) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    const Size boxSize(0.9f * win.width, 0.4f * win.height);
    Node* box = addDialogPanel(this, Vec2(0.5f * win.width, 0.5f * win.height), boxSize);

    Label* title = Label::create(LocalizedString("REVIEW_TITLE", ""), kFont, 42 * s);
    title->setPosition(0, 0.3f * boxSize.height);
    title->setTextColor(Color4(255, 255, 255, 255));
    box->addChild(title);

    Label* detail = Label::create(LocalizedString("REVIEW_DETAIL"), kFont, 26 * s, Size(0, 0),
                                         TextHAlignment::Left, TextVAlignment::Center);
    detail->setAnchorPoint(Vec2(0.5f, 0.25f));
    detail->setPosition(0, 0);
    detail->setTextColor(Color4(255, 255, 255, 255));
    box->addChild(detail);

    const Size buttonSize(0.35f * boxSize.width, 0.2f * boxSize.height);
    Button* no = makeDialogButton(buttonSize, Vec2(-0.25f * boxSize.width, -0.275f * boxSize.height), 32 * s,
                                  "REVIEW_BTN_NO", [this] { removeFromParent(); });
    box->addChild(no, 1);

    Button* yes = makeDialogButton(buttonSize, Vec2(0.25f * boxSize.width, no->getPositionY()), 32 * s,
                                   "REVIEW_BTN_YES", [this] {
        Device::openURL(settings::kReviewPage);
        removeFromParent();
    });
    yes->setColor(Color3(135, 206, 250));
    box->addChild(yes, 1);

    popIn(box);
    return true;
}
