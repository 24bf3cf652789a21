#include "menus/TitleScene.h"

#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Audio.h"
#include "engine/Button.h"
#include "engine/Director.h"
#include "game/MainScene.h"
#include "platform/AdManager.h"

using namespace engine;

namespace {

const char* const kFont = "mgenplus-2m-medium.ttf";

}  // namespace

Scene* TitleScene::createScene(bool withInterstitial) {
    Scene* scene = Scene::create();
    if (TitleScene* layer = create()) scene->addChild(layer);
    if (withInterstitial) AdManager::getInstance()->showInterstitial();
    return scene;
}

TitleScene* TitleScene::create() { return createAutoreleased<TitleScene>(); }

bool TitleScene::init() {
    if (!initWithColor(Color4(255, 255, 255, 255))) return false;
    const Size win = Director::getInstance()->getWinSize();
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Button* start = Button::create("btn_start.png");
    start->setScale9Enabled(true);
    const float startH = start->getContentSize().height;
    start->setContentSize(Size(0.75f * win.width, startH));
    start->setPosition(win.width / 2, 0.29f * win.height + 0.25f * startH);
    start->setTouchEnabled(true);
    start->setTitleFontName(kFont);
    start->setTitleFontSize(46 * s);
    start->setTitleColor(Color3(0, 0, 0));
    start->setTitleText(LocalizedString("BTN_TITLE_START", ""));
    start->addTouchEventListener([](Button*, ButtonEvent event) {
        if (event != ButtonEvent::Ended) return;
        Audio::getInstance()->playEffect("se_start.mp3", false, 1.0f, 0.0f, 1.0f);
        Director::getInstance()->replaceScene(MainScene::createScene());
    });
    addChild(start);
    return true;
}

void TitleScene::updateSoundButton() {
    if (!soundButton) return;
    soundButton->loadTextureNormal(GameApplication::getInstance()->getIsMusic() ? "btn_sound_on.png"
                                                                                 : "btn_sound_off.png");
}
