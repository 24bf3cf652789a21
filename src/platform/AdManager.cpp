/*
 * Chooses an ad network by device language and keeps the state needed to show and hide its ads.
 * The constructor fixes the language and a coin, then registers the Japanese networks' spots, so
 * later show calls find them prepared. On a Japanese device the coin picks one of two interstitial
 * networks; elsewhere the Admob plugin serves them. Banners use that plugin in every language,
 * while icons appear only in Japanese.
 */
#include "platform/AdManager.h"

#include "BuildSettings.h"
#include "engine/ads/ImobileModule.h"
#include "engine/ads/NendIconModule.h"
#include "engine/ads/NendInterstitialModule.h"
#include "engine/ads/PluginManager.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Director.h"
#include "platform/AdmobListener.h"

namespace {

const char* const kAdmobPlugin = "AdsAdmob";
// The spot module's orientation value for the game's portrait screen.
const int kImobileOrientation = 1;

}  // namespace

AdManager* AdManager::getInstance() {
    // The lambda, being inside a member, can reach the private constructor; std::make_unique could
    // not.
    return &engine::EngineContext::current().singleton<AdManager>(
        [] { return std::unique_ptr<AdManager>(new AdManager()); });
}

AdManager::AdManager() {
    isJapanese = engine::Device::getLanguage() == engine::Language::Japanese;
    // One coin per run decides which network serves the interstitial.
    interstitialCoin = static_cast<int32_t>(engine::Device::random32() & 1u);
    // The coin must be drawn before these calls, since both loaders read it to decide what to
    // register.
    if (isJapanese) {
        loadImobile();
        loadNendInterstitial();
    }
}

// Defined here, where AdmobListener is a complete type, because the unique_ptr must be able to
// delete it.
AdManager::~AdManager() = default;

void AdManager::showBanner() { createBanner(); }

void AdManager::hiddenBanner() { dismissBanner(); }

void AdManager::showIcon() {
    if (isJapanese) createNendIcon();
}

void AdManager::hiddenIcon() {
    if (isJapanese) dismissNendIcon();
}

// Must follow the same coin rule as the loaders: 1 shows the nend spot, 0 the i-mobile full-screen
// spot.
void AdManager::showInterstitial() {
    if (!isJapanese)
        createAdmobInterstitial();
    else if (interstitialCoin == 1)
        createNendInterstitial();
    else
        createImobileInterstitial();
}

void AdManager::hiddenInterstitial() {
    if (isJapanese) engine::NendInterstitialModule::dismissNADInterstitialView();
}

// The coin picks the spot kind: 1 registers the inline spot, 0 the full-screen one that
// createImobileInterstitial shows.
void AdManager::loadImobile() {
    if (interstitialCoin == 1)
        engine::ImobileModule::registerSpotInline(settings::kImobilePublisherId, settings::kImobileMediaId,
                                                  settings::kImobileInlineSpotId);
    else
        engine::ImobileModule::registerSpotFullScreen(settings::kImobilePublisherId, settings::kImobileMediaId,
                                                      settings::kImobileFullScreenSpotId);
    engine::ImobileModule::setAdOrientation(kImobileOrientation);
}

void AdManager::loadNendInterstitial() {
    if (interstitialCoin == 1)
        engine::NendInterstitialModule::createNADInterstitial(settings::kNendInterstitialApiKey,
                                                              settings::kNendInterstitialSpotId);
}

// The first call loads and configures the plugin; later calls reuse it and do nothing while the
// banner is up. After a failed load bannerAds stays null, so the next call tries again.
void AdManager::createBanner() {
    if (bannerAds) {
        if (bannerShown) return;
        bannerShown = true;
        bannerAds->showAds(bannerInfo, bannerPosition);
        return;
    }
    bannerShown = true;
    listener = std::make_unique<AdmobListener>();
    bannerAds = engine::ads::PluginManager::getInstance()->loadPlugin(kAdmobPlugin);
    if (!bannerAds) return;
    bannerAds->configDeveloperInfo({{"AdmobID", settings::kAdmobBannerId}});
    bannerAds->setAdsListener(listener.get());
    bannerPosition = engine::ads::PosBottom;
    bannerInfo["AdmobType"] = "1";
    // Tablets get a different banner size from phones; the plugin takes its options as strings.
    bannerInfo["AdmobSizeEnum"] = engine::Device::isTablet() ? "4" : "1";
    bannerAds->showAds(bannerInfo, bannerPosition);
}

void AdManager::dismissBanner() {
    if (!bannerAds) return;
    bannerShown = false;
    // The plugin and bannerInfo are kept, so the next createBanner shows the same banner without
    // configuring it again.
    bannerAds->hideAds(bannerInfo);
}

void AdManager::createNendIcon() {
    if (!nendIconCreated) {
        engine::NendIconModule::createNADIconLoader(settings::kNendIconApiKey, settings::kNendIconSpotId);
        // The view's position scales with the scene height: a height of 1000 gives 940.
        engine::NendIconModule::createNADIconView(0.94f * engine::Director::getInstance()->getSceneSize().height);
        engine::NendIconModule::load();
        nendIconCreated = true;
        return;
    }
    // From the second call on, the existing loader is resumed and its view shown, undoing
    // dismissNendIcon.
    engine::NendIconModule::resume();
    engine::NendIconModule::showNADIconView();
}

void AdManager::dismissNendIcon() {
    engine::NendIconModule::pause();
    engine::NendIconModule::hideNADIconView();
}

void AdManager::createAdmobInterstitial() {
    // Unlike the banner, the plugin is requested and configured anew for each interstitial.
    interstitialAds = engine::ads::PluginManager::getInstance()->loadPlugin(kAdmobPlugin);
    if (!interstitialAds) return;
    interstitialAds->configDeveloperInfo({{"AdmobID", settings::kAdmobInterstitialId}});
    interstitialAds->showInterstitial();
}

void AdManager::createNendInterstitial() { engine::NendInterstitialModule::showNADInterstitialView(); }

void AdManager::createImobileInterstitial() { engine::ImobileModule::show(settings::kImobileFullScreenSpotId); }
