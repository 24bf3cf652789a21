#include "menus/CreditDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "BuildSettings.h"
#include "app/DialogParts.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "app/SoundEffect.h"
#include "engine/core/Device.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "rules/KMathUtils.h"

using namespace engine;

namespace {

Label* makeCredit(const char* key, float fontSize) {
    Label* label = Label::create(LocalizedString(key, ""), kGameFont, fontSize);
    label->setTextColor(Color4(255, 255, 255, 255));
    return label;
}

// While the box is still at scale 0 a label has no area on screen; its
// degenerate transform would map every touch onto the label's origin.
bool hasArea(const Node* node) {
    const Transform t = node->toWorldTransform();
    return t.a * t.d - t.b * t.c != 0.0f;
}

constexpr int kUnderlineTag = 1;

// A link shows that it is one: underlined in the text's colour, and dimmed
// while the finger that opened it is down.
void underline(Label* label, float scale) {
    const Size size = label->getSize();
    ColorLayer* line = ColorLayer::create(label->getTextColor());
    line->setSize(Size(size.width, std::max(1.0f, std::round(2 * scale))));
    line->setPosition(0, 0.14f * size.height);
    label->addChild(line, 0, kUnderlineTag);
}

void showPressed(Node* label, bool pressed) {
    const uint8_t opacity = pressed ? 150 : 255;
    label->setOpacity(opacity);
    if (Node* line = label->findTaggedChild(kUnderlineTag)) line->setOpacity(opacity);
}

// A link acts when the finger goes down inside the label's own box. The
// listener is not exclusive, so the dialog's own listener takes the touch
// afterwards and the dialog stays open. No sound plays.
void addLink(Label* label, const std::string& address, float scale) {
    underline(label, scale);
    std::shared_ptr<TouchListener> link = TouchListener::create();
    link->setExclusive(false);
    link->onBegan = [address](Touch* touch, TouchEvent* event) {
        Node* target = event ? event->getTarget() : nullptr;
        if (target && hasArea(target) && KMathUtils::isTouchEvent(touch, event)) {
            showPressed(target, true);
            Device::openURL(address);
        }
        return true;
    };
    link->onEnded = link->onCancelled = [](Touch*, TouchEvent* event) {
        if (Node* target = event ? event->getTarget() : nullptr) showPressed(target, false);
    };
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(link, label);
}

}  // namespace

CreditDialog* CreditDialog::create() { return createAutoreleased<CreditDialog>(); }

CreditDialog::CreditDialog() : ModalDialog(Size(0.9f, 0.4f)) {}

void CreditDialog::fill(Node* contentNode, const Size& content) {
    const Size win = Director::getInstance()->getSceneSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Label* title = makeCredit("CREDIT_TITLE", 42 * s);
    title->setPosition(0, 0.35f * content.height);
    contentNode->addChild(title);
    const float titleH = title->getSize().height;

    // The first credit stands on the title's height above the centre; each
    // next one 1.5 of its predecessor's heights lower.
    const struct {
        const char* key;
        const char* link;
    } credits[] = {
        {"CREDIT_PROGRAM", settings::kMakerPage},
        {"CREDIT_ILLUST", nullptr},
        {"CREDIT_VOICE", settings::kContributorSite},
    };
    const Label* above = nullptr;
    for (const auto& credit : credits) {
        Label* label = makeCredit(credit.key, 26 * s);
        label->setAnchorPoint(Vec2(0.5f, 0));
        label->setPosition(0, above ? above->getPositionY() - 1.5f * above->getSize().height : titleH);
        contentNode->addChild(label);
        if (credit.link) addLink(label, credit.link, s);
        above = label;
    }

    Button* close = makeDialogButton(Size(0.35f * content.width, 0.08f * win.height), Vec2(0, -0.32f * content.height),
                                     32 * s, "BTN_TITLE_CLOSE", [this] {
        playEffect("se_close.mp3");
        removeFromParent();
    });
    close->setColor(Color3(204, 204, 204));
    contentNode->addChild(close, 1);
}
