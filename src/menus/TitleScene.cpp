#include "menus/TitleScene.h"

#include <functional>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "app/GameApplication.h"
#include "app/GameFont.h"
#include "app/LocalizedString.h"
#include "app/SoundEffect.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunction.h"
#include "engine/actions/Delay.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/EaseBounceOut.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Parallel.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Device.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "game/MainScene.h"
#include "menus/CreditDialog.h"
#include "menus/ManualDialog.h"
#include "platform/AdManager.h"
#include "platform/AppVersion.h"
#include "platform/GameCenter.h"
#include "platform/GoogleAnalytics.h"
#include "rules/KSpriteUtils.h"

using namespace engine;

namespace {

// The opening: every gloom tile swells within kInMax and shrinks back within
// kOutMax; the first one reveals the menu exactly kInMax after the start.
constexpr float kInMax = 2.25f;
constexpr float kOutMax = 1.25f;
// The promotion's base time: the icon's legs last kPromotionBase / 4 times
// (i + 1) and start (1/4 + 1/8) kPromotionBase apart.
constexpr float kPromotionBase = 20.0f;
constexpr int kPromotedApps = 3;
// Text sizes at a display scale of 1: the start button's title, the maker's
// handle.
constexpr float kStartTitleSize = 46;
constexpr float kHandleSize = 24;
const char* const kHandle = "@kuremaru";  // the maker's
const char* const kLogoImage = "title_old_jp.png";
const char* const kTileImage = "donyori.png";
const char* const kStripImage = "com_whiteboard.png";
const char* const kBannerImages[kPromotedApps] = {"ad_pebblerun.png", "ad_tintflip.png", "ad_inkstrip.png"};

// Uniform in [low, high] from the device's random source.
float randomBetween(float low, float high) {
    const double unit = Device::random32() / 4294967295.0;
    return low + static_cast<float>(unit) * (high - low);
}

// Buttons act on a touch that began on them and ends on them.
void onEnded(Button* button, std::function<void()> action) {
    button->setTouchHandler([action](Button*, ButtonEvent event) {
        if (event == ButtonEvent::Ended) action();
    });
}

Label* blackLabel(const std::string& text, float fontSize) {
    Label* label = Label::create(text, kGameFont, fontSize);
    label->setTextColor(Color4(0, 0, 0, 255));
    return label;
}

}  // namespace

void TitleScene::prepareFirstFrame() {
    const float s = GameApplication::getInstance()->getScaleDisplay();
    // What the first frame draws (the rest starts at scale 0 or hidden), in
    // the order the background takes it up; the caches keep it for init().
    Label::prepareFont(kGameFont, kHandleSize * s, kHandle);
    for (const char* image : {kLogoImage, kTileImage, kStripImage}) TextureCache::getInstance()->load(image);
    // The start button's title shows from the reveal on.
    Label::prepareFont(kGameFont, kStartTitleSize * s, LocalizedString("BTN_TITLE_START", ""));
}

Scene* TitleScene::createScene(bool withInterstitial) {
    Scene* scene = Scene::create();
    if (TitleScene* layer = TitleScene::create()) scene->addChild(layer);
    if (withInterstitial) AdManager::getInstance()->showInterstitial();
    return scene;
}

TitleScene* TitleScene::create() { return createAutoreleased<TitleScene>(); }

void TitleScene::updateSoundButton() {
    if (!soundButton) return;
    soundButton->setImage(GameApplication::getInstance()->getIsMusic() ? "btn_sound_on.png"
                                                                               : "btn_sound_off.png");
}

bool TitleScene::init() {
    if (!ColorLayer::init(Color4(255, 255, 255, 255))) return false;
    GoogleAnalytics::sendScreen(TITLE);

    const Size win = Director::getInstance()->getSceneSize();
    const float W = win.width, H = win.height;
    const float s = GameApplication::getInstance()->getScaleDisplay();

    Sprite* logo = Sprite::create(kLogoImage);
    logo->setPosition(W / 2, 0.8f * H);
    addChild(logo, 100);

    Sprite* chara = Sprite::create("chara_title.png");
    chara->setPosition(W / 2, 0.525f * H);
    chara->setScale(0);
    addChild(chara);

    Button* start = Button::create("btn_start.png");
    start->setNineSlice(true);
    const float startH = start->getSize().height;
    start->setSize(Size(0.75f * W, startH));
    start->setPosition(W / 2, 0.29f * H + 0.25f * startH);
    onEnded(start, [] {
        playEffect("se_start.mp3");
        Director::getInstance()->replaceScene(MainScene::createScene());
    });
    start->setTakesTouches(true);
    start->setEnabled(false);
    start->setVisible(false);
    start->setLabelFont(kGameFont);
    start->setLabelFontSize(kStartTitleSize * s);
    start->setLabelColor(Color3(0, 0, 0));
    addChild(start);
    const float startY = start->getPositionY();

    // One row centred on W/2, 1.5 ranking widths apart: ranking, rules,
    // credit, sound. They stay at scale 0 (and so cannot be hit) until the
    // reveal grows them.
    auto addRowButton = [this](Button* button, float x, float y) {
        button->setNineSlice(true);
        button->setPosition(x, y);
        button->setTakesTouches(true);
        button->setEnabled(false);
        button->setScale(0);
        addChild(button);
        return button;
    };
    Button* ranking = Button::create("btn_ranking.png");
    const float rw = ranking->getSize().width;
    const float rowY = startY - 1.25f * startH;
    addRowButton(ranking, W / 2 - 2.25f * rw, rowY);
    onEnded(ranking, [] {
        playEffect("se_ranking.mp3");
        GameCenter::showScores();
        GoogleAnalytics::sendEvent(BUTTON, "", RANKING);
    });
    Button* rules = addRowButton(Button::create("btn_manual.png"), W / 2 - 0.75f * rw, rowY);
    onEnded(rules, [this] {
        playEffect("se_rule.mp3");
        addChild(ManualDialog::create(), 100);
        GoogleAnalytics::sendEvent(BUTTON, "", MANUAL);
    });
    Button* credit = addRowButton(Button::create("btn_credit.png"), W / 2 + 0.75f * rw, rowY);
    onEnded(credit, [this] {
        playEffect("se_credit.mp3");
        addChild(CreditDialog::create(), 100);
        GoogleAnalytics::sendEvent(BUTTON, "", CREDIT);
    });
    soundButton = Button::create("btn_sound_on.png");
    updateSoundButton();
    addRowButton(soundButton, W / 2 + 2.25f * rw, rowY);
    // The confirmation plays only when the sound is about to be turned on,
    // before the toggle raises the volume to 1.
    onEnded(soundButton, [this] {
        GameApplication* app = GameApplication::getInstance();
        if (!app->getIsMusic()) playEffect("se_soundon.mp3");
        app->setMusicStatus();
        updateSoundButton();
    });
    const std::vector<Button*> row = {ranking, rules, credit, soundButton};

    Label* handle = blackLabel(kHandle, kHandleSize * s);
    handle->setPosition(W / 2, 0.6f * rowY);
    addChild(handle);

    auto reveal = [this, logo, chara, start, startH, row, s] {
        // Its title is laid out as it shows: its font is not needed before.
        start->setLabelText(LocalizedString("BTN_TITLE_START", ""));
        KSpriteUtils::replaceImage(logo, "title_jp.png");
        logo->startAction(Blink::create(0.25f, 2));
        chara->startAction(EaseBackOut::create(ScaleTo::create(0.25f, 1.0f)));
        start->setEnabled(true);
        start->setVisible(true);
        start->setPosition(start->getPositionX(), start->getPositionY() + 0.25f * startH);
        start->startAction(EaseBounceOut::create(MoveBy::create(0.25f, Vec2(0, -0.25f * startH))));
        for (Button* button : row) {
            button->setEnabled(true);
            button->startAction(
                Sequence::create({Delay::create(0.25f), EaseBackOut::create(ScaleTo::create(0.25f, 1.0f))}));
        }
        // Measured on the new logo; the anchor's x of 1.1 keeps the label's
        // right edge a tenth of its width left of the point.
        Label* version = blackLabel("ver " + AppVersion::getAppVersion(), 18 * s);
        version->setAnchorPoint(Vec2(1.1f, 1.0f));
        const Size logoSize = logo->getSize();
        version->setPosition(logo->getPositionX() + 0.4f * logoSize.width,
                             logo->getPositionY() - 0.46f * logoSize.height);
        addChild(version);
    };

    // Gloom tiles hanging from the top edge: n + 1 of them, the row centred
    // (its first tile at or left of x = 0). Each scales about its top-left
    // corner; the logo at z 100 stays in front of them.
    Sprite* first = Sprite::create(kTileImage);
    const float tw = first->getSize().width, th = first->getSize().height;
    const int n = tw > 0 ? static_cast<int>(W / tw) : 0;
    first->setAnchorPoint(Vec2(0, 1));
    first->setPosition((tw * n - W) / 2, H + 0.5f * th);
    first->setColor(Color3(0, 0, 0));
    addChild(first, 99);
    const float a0 = randomBetween(0.5f, kInMax);
    const float b0 = randomBetween(0.5f, kOutMax);
    first->startAction(Sequence::create({ScaleTo::create(a0, 1.5f, 5.0f), Delay::create(kInMax - a0),
                                       CallFunction::create(reveal), Delay::create(kOutMax - b0),
                                       ScaleTo::create(b0, 1.0f, 1.0f)}));
    float x = first->getPositionX();
    for (int i = 0; i < n; ++i) {
        const float a = randomBetween(0.5f, kInMax);
        const float b = randomBetween(0.5f, kOutMax);
        Sprite* tile = Sprite::create(kTileImage);
        tile->setAnchorPoint(Vec2(0, 1));
        x += tw;
        tile->setPosition(x, H + 0.5f * th);
        tile->setColor(Color3(0, 0, 0));
        addChild(tile, 99);
        tile->startAction(Sequence::create(
            {ScaleTo::create(a, 1.5f, 5.0f), Delay::create(kInMax - a), ScaleTo::create(b, 1.0f, 1.0f)}));
    }

    NineSliceSprite* strip = NineSliceSprite::create(kStripImage);
    strip->setColor(Color3(135, 206, 250));
    strip->setAnchorPoint(Vec2(0, 0));
    strip->setPosition(0, 0);
    strip->setSize(Size(W, 50 * s));
    strip->setOpacity(128);
    addChild(strip, 1);

    const std::vector<float> rowX = {ranking->getPositionX(), rules->getPositionX(), credit->getPositionX(),
                                     soundButton->getPositionX()};
    startAction(Sequence::create({Delay::create(4.0f), CallFunction::create([this, rowX] { startPromotion(rowX); })}));
    startAction(Sequence::create({Delay::create(0.6f), CallFunction::create([] { playEffect("se_title_call.mp3"); })}));
    return true;
}

void TitleScene::startPromotion(const std::vector<float>& rowX) {
    Sprite* icon = Sprite::create("icon_kuremaru.png");
    icon->setMirroredX(true);
    const float ih = icon->getSize().height;
    icon->setPosition(0, 0.7f * ih);
    addChild(icon, 0);
    icon->startAction(RepeatForever::create(
        Sequence::create({MoveBy::create(1.0f, Vec2(0, 0.25f * ih)), MoveBy::create(1.0f, Vec2(0, -0.25f * ih))})));

    // The legs and the bob run at once and their moves add up; the banners
    // land on the stops themselves, wherever that leaves the icon.
    for (int i = 0; i < kPromotedApps; ++i) {
        const Vec2 stop(rowX[i] + (rowX[i + 1] - rowX[i]) / 2, 0.7f * ih);
        icon->startAction(Sequence::create({Delay::create((kPromotionBase / 4 + kPromotionBase / 8) * i),
                                          MoveTo::create(kPromotionBase / 4 * (i + 1), stop),
                                          CallFunction::create([this, i, stop] { dropBanner(i, stop); })}));
    }
}

void TitleScene::dropBanner(int app, const Vec2& stop) {
    Button* banner = Button::create(kBannerImages[app]);
    banner->setPosition(stop);
    banner->setScale(0);
    banner->setEnabled(false);
    const std::string address = settings::kStoreApp[app];
    onEnded(banner, [address] { Device::openURL(address); });
    addChild(banner, 0);
    const float height = banner->getSize().height;
    banner->startAction(Parallel::create({ScaleTo::create(1.5f, 1.0f), JumpBy::create(1.5f, Vec2(0, 0), height, 1)}));
    // Still growing until 1.5 s, but tappable (and above the strip and the
    // icon) from three quarters of the way.
    banner->startAction(Sequence::create({Delay::create(1.125f), CallFunction::create([banner] {
                                            banner->setEnabled(true);
                                            banner->setDrawOrder(30);
                                        })}));
}
