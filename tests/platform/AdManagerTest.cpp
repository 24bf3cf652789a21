/*
 * Checks which calls the ad manager makes to the ad networks, in what order and with what
 * arguments, for each language and outcome of its random choice. createManager() starts a new
 * engine run with a chosen language and seed, and the tests then call the manager and compare the
 * recorded ad events. takeCalls() empties the log while lastArgs() only reads it, so arguments
 * must be checked before the calls are taken.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "TestSupport.h"
#include "engine/ads/AdsPlugin.h"
#include "engine/ads/ImobileModule.h"
#include "engine/ads/NendIconModule.h"
#include "engine/ads/NendInterstitialModule.h"
#include "engine/ads/PluginManager.h"
#include "engine/core/Device.h"
#include "platform/AdManager.h"
#include "platform/AdmobListener.h"

namespace {

// A seed whose first random number has the wanted low bit.
uint32_t seedForCoin(uint32_t coin) {
    // Drawing a number moves the random source on, so a caller must seed it again with the result
    // to get that same first number.
    for (uint32_t seed = 1;; ++seed) {
        engine::Device::seed(seed);
        if ((engine::Device::random32() & 1u) == coin) return seed;
    }
}

class Ads : public ::testing::Test {
protected:
    // Each manager in a run of its own: the manager lives as long as its run.
    AdManager* createManager(engine::Language language, uint32_t coin) {
        // Ends the old run first. Without this the new engine would be built while the old one was
        // still alive, because assignment destroys the old one only afterwards.
        m_run.reset();
        m_run = std::make_unique<testsupport::HeadlessEngine>();
        engine::Device::setLanguage(language);
        // Nothing may draw a random number between this line and getInstance(), or the manager
        // would see a different coin.
        engine::Device::seed(seedForCoin(coin));
        // Cleared before the manager exists, so that the calls it makes while being created stay
        // in the log for the test.
        run().clearEvents();
        return AdManager::getInstance();
    }

    // "sdk.call" for each ad call since the last clear; clears.
    std::vector<std::string> takeCalls() {
        std::vector<std::string> calls;
        for (const auto& e : run().events("ads")) calls.push_back(e.field("sdk") + "." + e.field("call"));
        run().clearEvents();
        return calls;
    }

    // The arguments of the latest call of that name, joined with "|", or an empty string if there
    // was none. Each match starts over, so earlier calls leave no trace.
    std::string lastArgs(const std::string& call) {
        std::string out;
        for (const auto& e : run().events("ads")) {
            if (e.field("call") != call) continue;
            out.clear();
            for (const auto& f : e.fields)
                if (f.first == "args")
                    for (const auto& a : f.second.asValueVector()) out += (out.empty() ? "" : "|") + a.asString();
        }
        return out;
    }

    testsupport::HeadlessEngine& run() { return *m_run; }
    // Created with the fixture so that run() is valid from the start; createManager() replaces it.
    std::unique_ptr<testsupport::HeadlessEngine> m_run = std::make_unique<testsupport::HeadlessEngine>();
};

using Calls = std::vector<std::string>;

TEST_F(Ads, OtherLanguagesUseOnlyTheBannerNetwork) {
    for (auto language : {engine::Language::English, engine::Language::Chinese, engine::Language::Korean}) {
        // Both coins are tried to show that the random choice makes no difference for these
        // languages.
        for (uint32_t coin : {0u, 1u}) {
            AdManager* ads = createManager(language, coin);
            EXPECT_EQ(Calls{}, takeCalls());
            ads->showIcon();
            ads->hiddenIcon();
            ads->hiddenInterstitial();
            // The icon row and hiding the interstitial do nothing here, since only the banner
            // network is in use.
            EXPECT_EQ(Calls{}, takeCalls());
            ads->showInterstitial();
            EXPECT_EQ(lastArgs("configDeveloperInfo"), std::string("AdmobID=") + settings::kAdmobInterstitialId);
            EXPECT_EQ((Calls{"AdsAdmob.loadPlugin", "AdsAdmob.configDeveloperInfo", "AdsAdmob.showInterstitial"}),
                      takeCalls());
        }
    }
}

// Coin 1 gives the interstitial to one network and coin 0 to the other. The choice is made once,
// at creation, and the calls made there already differ.
TEST_F(Ads, JapaneseInterstitialNetworkFollowsTheCoin) {
    AdManager* ads = createManager(engine::Language::Japanese, 1);
    EXPECT_EQ((Calls{"ImobileModule.registerSpotInline", "ImobileModule.setAdOrientation",
                     "NendInterstitialModule.createNADInterstitial"}),
              takeCalls());
    // Shown twice to see that the interstitial is created only once and that the network does not
    // change between shows.
    ads->showInterstitial();
    ads->showInterstitial();
    EXPECT_EQ((Calls{"NendInterstitialModule.showNADInterstitialView", "NendInterstitialModule.showNADInterstitialView"}),
              takeCalls());

    // The earlier manager ended with its run, so the pointer has to be replaced.
    ads = createManager(engine::Language::Japanese, 0);
    const std::string spot = settings::kImobileFullScreenSpotId;
    EXPECT_EQ(std::string(settings::kImobilePublisherId) + "|" + settings::kImobileMediaId + "|" + spot,
              lastArgs("registerSpotFullScreen"));
    EXPECT_EQ("1", lastArgs("setAdOrientation"));
    EXPECT_EQ((Calls{"ImobileModule.registerSpotFullScreen", "ImobileModule.setAdOrientation"}), takeCalls());
    ads->showInterstitial();
    EXPECT_EQ(spot, lastArgs("show"));
    EXPECT_EQ((Calls{"ImobileModule.show"}), takeCalls());
}

TEST_F(Ads, BannerLoadsOnceAndShowsAgainAfterHiding) {
    AdManager* ads = createManager(engine::Language::Japanese, 0);
    // Discards the interstitial calls made at creation, which are tested elsewhere.
    takeCalls();
    ads->hiddenBanner();  // never created: nothing
    EXPECT_EQ(Calls{}, takeCalls());

    ads->showBanner();
    EXPECT_EQ(std::string("AdmobID=") + settings::kAdmobBannerId, lastArgs("configDeveloperInfo"));
    EXPECT_EQ("AdmobSizeEnum=1,AdmobType=1|4", lastArgs("showAds"));
    ads->showBanner();
    // Four calls for two requests: the second showBanner() adds nothing while the banner is up.
    EXPECT_EQ((Calls{"AdsAdmob.loadPlugin", "AdsAdmob.configDeveloperInfo", "AdsAdmob.setAdsListener",
                     "AdsAdmob.showAds"}),
              takeCalls());

    ads->hiddenBanner();
    ads->showBanner();
    EXPECT_EQ("AdmobSizeEnum=1,AdmobType=1|4", lastArgs("showAds"));
    // Showing again after hiding needs neither loading nor configuring, only the same arguments as
    // before.
    EXPECT_EQ((Calls{"AdsAdmob.hideAds", "AdsAdmob.showAds"}), takeCalls());
}

TEST_F(Ads, IconRowIsCreatedOnceThenResumed) {
    AdManager* ads = createManager(engine::Language::Japanese, 1);
    takeCalls();
    ads->showIcon();
    // 0.94 * 1136 is 1067.84. The conversion stops at the first "|", so only the first argument is
    // compared.
    EXPECT_NEAR(0.94 * 1136, std::stod(lastArgs("createNADIconView")), 0.01);
    EXPECT_EQ((Calls{"NendIconModule.createNADIconLoader", "NendIconModule.createNADIconView", "NendIconModule.load"}),
              takeCalls());
    ads->hiddenIcon();
    ads->showIcon();
    // The order counts as well: the loader is paused before the view is hidden, and resumed before
    // it is shown.
    EXPECT_EQ((Calls{"NendIconModule.pause", "NendIconModule.hideNADIconView", "NendIconModule.resume",
                     "NendIconModule.showNADIconView"}),
              takeCalls());
}

TEST_F(Ads, ListenerSpendsPointsOnlyWithAPlugin) {
    // With English the manager makes no calls at creation, so the log is still empty when the
    // listener is tried.
    createManager(engine::Language::English, 0);
    AdmobListener listener;
    listener.onAdsResult(3, "ignored");
    // Without a plugin there is nothing to spend the points on, so the listener must leave the
    // null alone.
    listener.onPlayerGetPoints(nullptr, 5);
    EXPECT_EQ(Calls{}, takeCalls());
    engine::ads::AdsPlugin* plugin = engine::ads::PluginManager::getInstance()->loadPlugin("AdsAdmob");
    // Removes the load call, so that only the spending remains to be compared.
    takeCalls();
    listener.onPlayerGetPoints(plugin, 5);
    EXPECT_EQ("5", lastArgs("spendPoints"));
    EXPECT_EQ((Calls{"AdsAdmob.spendPoints"}), takeCalls());
}

}  // namespace
