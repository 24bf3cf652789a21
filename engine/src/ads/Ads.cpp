/*
 * Answers ad calls on the desktop by writing them to the event log and, when placeholders are
 * switched on, drawing captioned boxes where the ads would be. One AdsState per engine context
 * holds that switch, the loaded plugins and what the modules were told to create. The create and
 * register calls only note things there, so they must come before the load or show call that
 * draws. Boxes are overlays found by name, which lets the hide calls remove them without keeping a
 * pointer.
 */
#include "engine/ads/AdsPlugin.h"
#include "engine/ads/ImobileModule.h"
#include "engine/ads/NendIconModule.h"
#include "engine/ads/NendInterstitialModule.h"
#include "engine/ads/PluginManager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Value.h"
#include "engine/host/ModalOverlay.h"
#include "engine/host/Overlay.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"

namespace engine {
namespace ads {
namespace {

// Both the name in the log and the only name loadPlugin() accepts.
const char* const kAdmob = "AdsAdmob";
const char* const kIconModule = "NendIconModule";
const char* const kInterstitialModule = "NendInterstitialModule";
const char* const kSpotModule = "ImobileModule";

const char* const kBannerName = "ads.banner";
const char* const kIconsName = "ads.icons";
const char* const kInterstitialName = "ads.interstitial";

// Above the game, below the host's own overlays.
constexpr int kPlaceholderZ = 900;
constexpr int kInterstitialTouchPriority = -100;

// Whether placeholders are drawn (--show-ads) and in which font; kept with
// the rest of the state below, one per engine context.
bool& placeholders();
std::string& placeholderFont();

// The ad views' sizes are those of a phone screen 640 units wide.
float phoneScale() {
    const Size win = Director::getInstance()->getSceneSize();
    // A scene 960 wide gives 1.5, which makes the banner box 480 by 75. A scene without a width
    // gives 1.
    return win.width > 0 ? win.width / 640.0f : 1.0f;
}

// Keys and secrets never reach the log: only whether one was given.
Value secret(const char* value) { return Value(value && *value ? "<set>" : "<empty>"); }
// Null is logged as an empty string, so the log does not tell the two apart.
Value text(const char* value) { return Value(value ? value : ""); }

// Matches any part of the key in any case, so "apiKey" is masked and so is "monkey": better one
// entry too many than a leak.
bool looksSecret(const std::string& key) {
    std::string k = key;
    // The unsigned char matters: std::tolower is undefined for negative values other than EOF.
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    return k.find("key") != std::string::npos || k.find("secret") != std::string::npos;
}

// A settings map as one argument: "k=v" pairs in key order, secret-looking
// entries masked.
Value mapArg(const StringMap& info) {
    std::string out;
    for (const auto& kv : info) {
        if (!out.empty()) out += ",";
        // Example: AppId "7" and an empty apiKey give "AppId=7,apiKey=<empty>".
        out += kv.first + "=" + (looksSecret(kv.first) ? (kv.second.empty() ? "<empty>" : "<set>") : kv.second);
    }
    return Value(out);
}

void record(const char* sdk, const char* call, ValueVector args = {}) {
    if (!EventLog::enabled()) return;
    EventLog::record("ads", {{"sdk", Value(sdk)}, {"call", Value(call)}, {"args", Value(std::move(args))}});
}

// --- placeholders

Node* makeBox(const Size& size, const std::string& caption, const Color4& color) {
    Node* box = Node::create();
    box->setSize(size);
    ColorLayer* fill = ColorLayer::create(color);
    fill->setSize(size);
    box->addChild(fill);
    const float s = phoneScale();
    // The caption takes 40% of the height, at most 32 scaled and at least 14. At scale 1 a banner
    // 50 high gets 20; the floor wins in small windows.
    Label* label = Label::create(caption, placeholderFont(), std::max(14.0f, std::min(size.height * 0.4f, 32 * s)));
    label->setTextColor(Color4(255, 255, 255, 255));
    label->setPosition(size.width / 2, size.height / 2);
    box->addChild(label);
    return box;
}

void showBannerBox(int position) {
    const float s = phoneScale();
    const Size win = Director::getInstance()->getSceneSize();
    Size size(320 * s, 50 * s);
    // Bottom centre is the default, which a position not listed below also gets. y grows upwards:
    // in a 640 by 960 scene PosTopRight gives x 320 and y 910.
    float x = (win.width - size.width) / 2, y = 0;
    if (position == PosTop || position == PosTopLeft || position == PosTopRight) y = win.height - size.height;
    if (position == PosCenter) y = (win.height - size.height) / 2;
    if (position == PosTopLeft || position == PosBottomLeft) x = 0;
    if (position == PosTopRight || position == PosBottomRight) x = win.width - size.width;
    Node* box = makeBox(size, "Banner ad", Color4(60, 110, 200, 220));
    box->setPosition(x, y);
    overlay::add(box, kBannerName, kPlaceholderZ);
}

void showIconBox(float y) {
    const float s = phoneScale();
    const Size win = Director::getInstance()->getSceneSize();
    Size size(560 * s, 120 * s);
    Node* box = makeBox(size, "Icon ads", Color4(60, 160, 90, 220));
    // y is the middle of the row, so at scale 1 a y of 100 puts the lower edge at 40.
    box->setPosition((win.width - size.width) / 2, y - size.height / 2);
    overlay::add(box, kIconsName, kPlaceholderZ);
}

void showInterstitialBox() {
    const Size win = Director::getInstance()->getSceneSize();
    ModalOverlay* modal = ModalOverlay::create(kInterstitialTouchPriority);
    modal->addChild(makeBox(win, "Interstitial (tap to close)", Color4(120, 60, 160, 235)));
    // One layer higher than the banner and the icons, so that it covers them.
    overlay::add(modal, kInterstitialName, kPlaceholderZ + 1);
}

// --- module state (what the real views would be doing)

struct ModuleState {
    // load() needs both the loader and the view before it draws.
    bool iconLoader = false;
    bool iconView = false;
    // Kept from createNADIconView(), because the row is drawn only by a later call.
    float iconY = 0;
    bool interstitial = false;
    // Inline and full-screen spots share this set; registering one twice changes nothing.
    std::set<std::string> spots;
};

ModuleState& modules();

class AdmobPlugin : public AdsPlugin {
public:
    void configDeveloperInfo(const StringMap& info) override {
        record(kAdmob, "configDeveloperInfo", {mapArg(info)});
    }
    // No results are ever reported on the desktop: the listener is only noted.
    void setAdsListener(AdsListener* listener) override {
        record(kAdmob, "setAdsListener", {Value(listener ? "<set>" : "<none>")});
    }
    void showAds(const StringMap& info, int position) override {
        record(kAdmob, "showAds", {mapArg(info), Value(position)});
        if (placeholders()) showBannerBox(position);
    }
    void hideAds(const StringMap& info) override {
        record(kAdmob, "hideAds", {mapArg(info)});
        // Not tied to the placeholder switch, so a box drawn before it was turned off still goes
        // away.
        overlay::remove(kBannerName);
    }
    void showInterstitial() override {
        record(kAdmob, "showInterstitial");
        if (placeholders()) showInterstitialBox();
    }
    void spendPoints(int points) override { record(kAdmob, "spendPoints", {Value(points)}); }
    const std::string& getName() const override { return m_name; }

private:
    // A string member because getName() returns a reference, which could not refer to a temporary
    // made from kAdmob.
    std::string m_name = kAdmob;
};

struct AdsState {
    bool placeholders = false;
    // Read when the state is built, from the config of the context current at that moment.
    std::string font = EngineContext::current().config().defaultFont;
    ModuleState modules;
    std::map<std::string, std::unique_ptr<AdsPlugin>> plugins;
};

// Looked up on each call, so the accessors below follow the current context.
AdsState& state() { return EngineContext::current().singleton<AdsState>(); }
bool& placeholders() { return state().placeholders; }
std::string& placeholderFont() { return state().font; }
ModuleState& modules() { return state().modules; }
std::map<std::string, std::unique_ptr<AdsPlugin>>& plugins() { return state().plugins; }

}  // namespace

// One manager serves the whole process; the plugins themselves belong to the context's state.
PluginManager* PluginManager::getInstance() {
    static PluginManager manager;
    return &manager;
}

// An unknown name gives null and no log entry. Loading again returns the same plugin, which the
// map owns, so the pointer is good only until unloadAll().
AdsPlugin* PluginManager::loadPlugin(const std::string& name) {
    if (name != kAdmob) return nullptr;
    record(kAdmob, "loadPlugin");
    auto& slot = plugins()[name];
    if (!slot) slot = std::make_unique<AdmobPlugin>();
    return slot.get();
}

void PluginManager::unloadAll() {
    plugins().clear();
    // Icon views, interstitials and spots have to be created or registered anew after this. The
    // placeholder switch and the font stay as they are.
    modules() = ModuleState();
    overlay::remove(kBannerName);
    overlay::remove(kIconsName);
    overlay::remove(kInterstitialName);
}

// Affects later show calls only; boxes already on screen stay.
void setPlaceholdersEnabled(bool enabled) { placeholders() = enabled; }

}  // namespace ads

using ads::modules;
using ads::record;

void NendIconModule::createNADIconLoader(const char* apiKey, const char* spotId) {
    record(ads::kIconModule, "createNADIconLoader", {ads::secret(apiKey), ads::text(spotId)});
    modules().iconLoader = true;
}

void NendIconModule::createNADIconView(float y) {
    record(ads::kIconModule, "createNADIconView", {Value(y)});
    // Nothing is drawn yet: that waits for load() or showNADIconView().
    modules().iconView = true;
    modules().iconY = y;
}

void NendIconModule::load() {
    record(ads::kIconModule, "load");
    // A loaded row appears at once.
    if (ads::placeholders() && modules().iconLoader && modules().iconView) ads::showIconBox(modules().iconY);
}

// Only logged, like pause(): a row on screen stays as it is.
void NendIconModule::resume() {
    record(ads::kIconModule, "resume");
}

void NendIconModule::showNADIconView() {
    record(ads::kIconModule, "showNADIconView");
    // Unlike load(), this asks only for the view, not for the loader.
    if (ads::placeholders() && modules().iconView) ads::showIconBox(modules().iconY);
}

void NendIconModule::pause() {
    record(ads::kIconModule, "pause");
}

void NendIconModule::hideNADIconView() {
    record(ads::kIconModule, "hideNADIconView");
    // The view's flag and its y are kept, so showNADIconView() can bring the row back in the same
    // place.
    overlay::remove(ads::kIconsName);
}

void NendInterstitialModule::createNADInterstitial(const char* apiKey, const char* spotId) {
    record(ads::kInterstitialModule, "createNADInterstitial", {ads::secret(apiKey), ads::text(spotId)});
    modules().interstitial = true;
}

void NendInterstitialModule::showNADInterstitialView() {
    record(ads::kInterstitialModule, "showNADInterstitialView");
    if (ads::placeholders() && modules().interstitial) ads::showInterstitialBox();
}

void NendInterstitialModule::dismissNADInterstitialView() {
    record(ads::kInterstitialModule, "dismissNADInterstitialView");
    // All interstitials share one overlay name, so this also removes one shown by the plugin or by
    // a spot. The created flag stays, and the view can be shown again.
    overlay::remove(ads::kInterstitialName);
}

void ImobileModule::registerSpotInline(const char* publisherId, const char* mediaId, const char* spotId) {
    record(ads::kSpotModule, "registerSpotInline", {ads::text(publisherId), ads::text(mediaId), ads::text(spotId)});
    // The test is needed because a std::string must not be built from a null pointer.
    if (spotId) modules().spots.insert(spotId);
}

void ImobileModule::registerSpotFullScreen(const char* publisherId, const char* mediaId, const char* spotId) {
    record(ads::kSpotModule, "registerSpotFullScreen",
           {ads::text(publisherId), ads::text(mediaId), ads::text(spotId)});
    if (spotId) modules().spots.insert(spotId);
}

void ImobileModule::setAdOrientation(int orientation) {
    record(ads::kSpotModule, "setAdOrientation", {Value(orientation)});
}

void ImobileModule::show(const char* spotId) {
    record(ads::kSpotModule, "show", {ads::text(spotId)});
    // Only a registered spot has anything to show.
    if (ads::placeholders() && spotId && modules().spots.count(spotId)) ads::showInterstitialBox();
}

}  // namespace engine
