/*
 * Declares the single ad manager, whose show and hidden calls choose by language and coin among
 * the load, create and dismiss steps below them.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/ads/AdsPlugin.h"

class AdmobListener;

// The one place that talks to the ad networks.
class AdManager {
public:
    // Made on first use; lives as long as the engine context.
    static AdManager* getInstance();

    void showBanner();
    void hiddenBanner();
    void showIcon();
    void hiddenIcon();
    void showInterstitial();
    void hiddenInterstitial();

    void loadImobile();
    void loadNendInterstitial();
    void createBanner();
    void dismissBanner();
    void createNendIcon();
    void dismissNendIcon();
    void createAdmobInterstitial();
    void createNendInterstitial();
    void createImobileInterstitial();

    ~AdManager();

private:
    AdManager();
    // Stops a repeated showBanner from asking the plugin again; cleared when the banner is hidden.
    bool bannerShown = false;
    bool isJapanese = false;
    bool nendIconCreated = false;
    // 0 or 1, fixed at construction so that loading and showing agree.
    int32_t interstitialCoin = 0;
    engine::ads::AdsPlugin* bannerAds = nullptr;
    engine::ads::AdsPlugin* interstitialAds = nullptr;
    // Owned here because the plugin is handed only a raw pointer.
    std::unique_ptr<AdmobListener> listener;
    std::map<std::string, std::string> bannerInfo;
    int32_t bannerPosition = 0;
};
