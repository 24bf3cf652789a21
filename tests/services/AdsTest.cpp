/*
 * Checks the ad plugin and the ad modules by what their calls leave behind: "ads" events in the
 * engine's log and placeholder nodes in the Director's overlay. The fixture starts a headless
 * engine for each test, while the plugin manager and the placeholder switch are reached through
 * static calls and are put back in TearDown. Tests of the log leave placeholders off; tests of the
 * drawing switch them on before the first ad call.
 */
#include <gtest/gtest.h>

#include "OverlayProbe.h"
#include "TestSupport.h"
#include "engine/ads/AdsPlugin.h"
#include "engine/ads/ImobileModule.h"
#include "engine/ads/NendIconModule.h"
#include "engine/ads/NendInterstitialModule.h"
#include "engine/ads/PluginManager.h"

namespace ads = engine::ads;

namespace {

// Long enough that it cannot turn up in a log line by chance, so a search hit means the key itself
// was written.
const char* const kSecret = "0123456789abcdef0123456789abcdef01234567";

class AdsTest : public ::testing::Test {
protected:
    // The loaded plugins and the switch would otherwise carry over into the next test in the same
    // process. Runs while m_engine is still alive, as members are destroyed only after it.
    void TearDown() override {
        ads::PluginManager::getInstance()->unloadAll();
        ads::setPlaceholdersEnabled(false);
    }
    // Gives the calls in logged order as "sdk.call", for example "AdsAdmob.showAds".
    std::vector<std::string> calls() const {
        std::vector<std::string> out;
        for (const auto& e : m_engine.events("ads")) out.push_back(e.field("sdk") + "." + e.field("call"));
        return out;
    }
    // The index counts ads events only, so it matches a position in calls(). The time is passed as
    // 0 to make the line a fixed text.
    std::string json(size_t i) const {
        const auto e = m_engine.events("ads").at(i);
        return engine::EventLog::toJsonLine(e.type, e.fields, 0);
    }

    // 320 x 568: the design scale is 0.5.
    testsupport::HeadlessEngine m_engine{320, 568};
};

TEST_F(AdsTest, OnlyTheKnownPluginLoadsAndRepeatedLoadsShareIt) {
    auto* manager = ads::PluginManager::getInstance();
    ads::AdsPlugin* first = manager->loadPlugin("AdsAdmob");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "AdsAdmob");
    EXPECT_EQ(manager->loadPlugin("AdsAdmob"), first);
    EXPECT_EQ(manager->loadPlugin("AdsOther"), nullptr);
    EXPECT_EQ(manager->loadPlugin(""), nullptr);
}

TEST_F(AdsTest, CallsAreRecordedWithArgumentsButNeverTheKeys) {
    ads::AdsPlugin* plugin = ads::PluginManager::getInstance()->loadPlugin("AdsAdmob");
    plugin->configDeveloperInfo({{"AdmobID", "ca-app-pub-1/2"}, {"ApiKey", kSecret}});
    plugin->showAds({{"AdmobType", "1"}, {"AdmobSizeEnum", "1"}}, ads::PosBottom);
    plugin->spendPoints(3);
    engine::NendIconModule::createNADIconLoader(kSecret, "100003");
    engine::NendIconModule::createNADIconView(534.0f);
    engine::NendInterstitialModule::createNADInterstitial("", "100004");
    engine::ImobileModule::registerSpotFullScreen("10000", "100000", "100002");
    engine::ImobileModule::setAdOrientation(1);

    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "AdsAdmob.loadPlugin", "AdsAdmob.configDeveloperInfo", "AdsAdmob.showAds",
                           "AdsAdmob.spendPoints", "NendIconModule.createNADIconLoader",
                           "NendIconModule.createNADIconView", "NendInterstitialModule.createNADInterstitial",
                           "ImobileModule.registerSpotFullScreen", "ImobileModule.setAdOrientation"}));
    EXPECT_EQ(json(1), R"({"t":0,"type":"ads","sdk":"AdsAdmob","call":"configDeveloperInfo","args":["AdmobID=ca-app-pub-1/2,ApiKey=<set>"]})");
    // The pairs come out in key order, not in the order written above: AdmobSizeEnum before
    // AdmobType. The 4 is ads::PosBottom as a number.
    EXPECT_EQ(json(2), R"({"t":0,"type":"ads","sdk":"AdsAdmob","call":"showAds","args":["AdmobSizeEnum=1,AdmobType=1",4]})");
    EXPECT_EQ(json(4), R"({"t":0,"type":"ads","sdk":"NendIconModule","call":"createNADIconLoader","args":["<set>","100003"]})");
    EXPECT_EQ(json(6), R"({"t":0,"type":"ads","sdk":"NendInterstitialModule","call":"createNADInterstitial","args":["<empty>","100004"]})");
    EXPECT_EQ(json(7), R"({"t":0,"type":"ads","sdk":"ImobileModule","call":"registerSpotFullScreen","args":["10000","100000","100002"]})");
    // Also covers the events whose JSON is not compared above: 0, 3, 5 and 8.
    for (size_t i = 0; i < m_engine.events("ads").size(); ++i)
        EXPECT_EQ(json(i).find(kSecret), std::string::npos) << json(i);
}

TEST_F(AdsTest, WithoutPlaceholdersNothingIsDrawn) {
    ads::AdsPlugin* plugin = ads::PluginManager::getInstance()->loadPlugin("AdsAdmob");
    plugin->showAds({}, ads::PosBottom);
    plugin->showInterstitial();
    engine::NendIconModule::createNADIconLoader(kSecret, "1");
    engine::NendIconModule::createNADIconView(100);
    engine::NendIconModule::load();
    EXPECT_TRUE(engine::Director::getInstance()->getOverlay()->getChildren().empty());
}

TEST_F(AdsTest, PlaceholdersStandWhereTheViewsWouldBe) {
    ads::setPlaceholdersEnabled(true);
    ads::AdsPlugin* plugin = ads::PluginManager::getInstance()->loadPlugin("AdsAdmob");

    plugin->showAds({}, ads::PosBottom);
    engine::Node* banner = probe::overlayChild("ads.banner");
    ASSERT_NE(banner, nullptr);
    // Width 160 is half the 320 window, so a left edge at 80 leaves (320 - 160) / 2 = 80 on either
    // side; y 0 is the bottom edge.
    EXPECT_EQ(banner->getSize(), engine::Size(160, 25));
    EXPECT_EQ(banner->getPosition(), engine::Vec2(80, 0));
    plugin->hideAds({});
    EXPECT_EQ(probe::overlayChild("ads.banner"), nullptr);

    // The icon row appears once loaded, and follows hide and show.
    engine::NendIconModule::createNADIconLoader(kSecret, "1");
    engine::NendIconModule::createNADIconView(534.0f);
    // Creating the view does not show the row yet; load() puts it up.
    EXPECT_EQ(probe::overlayChild("ads.icons"), nullptr);
    engine::NendIconModule::load();
    engine::Node* icons = probe::overlayChild("ads.icons");
    ASSERT_NE(icons, nullptr);
    // 534 is the height of the row's centre, so half the row's height is added back to its
    // position. A row 40 high would stand at 514.
    EXPECT_FLOAT_EQ(icons->getPositionY() + icons->getSize().height / 2, 534.0f);
    engine::NendIconModule::pause();
    engine::NendIconModule::hideNADIconView();
    EXPECT_EQ(probe::overlayChild("ads.icons"), nullptr);
    engine::NendIconModule::resume();
    engine::NendIconModule::showNADIconView();
    EXPECT_NE(probe::overlayChild("ads.icons"), nullptr);

    // Only a registered spot shows.
    engine::ImobileModule::show("100002");
    EXPECT_EQ(probe::overlayChild("ads.interstitial"), nullptr);
    engine::ImobileModule::registerSpotFullScreen("10000", "100000", "100002");
    engine::ImobileModule::show("100002");
    EXPECT_TRUE(probe::overlayShows("Interstitial (tap to close)"));
}

TEST_F(AdsTest, InterstitialsCloseOnATapThatTheGameNeverSees) {
    ads::setPlaceholdersEnabled(true);
    probe::CountingScene scene;
    m_engine.frame();
    ads::PluginManager::getInstance()->loadPlugin("AdsAdmob")->showInterstitial();
    EXPECT_TRUE(probe::overlayShows("Interstitial (tap to close)"));
    m_engine.tap(160, 284);
    EXPECT_FALSE(probe::overlayShows("Interstitial (tap to close)"));
    EXPECT_EQ(scene.touches, 0);

    engine::NendInterstitialModule::createNADInterstitial(kSecret, "100004");
    engine::NendInterstitialModule::showNADInterstitialView();
    EXPECT_TRUE(probe::overlayShows("Interstitial (tap to close)"));
    engine::NendInterstitialModule::dismissNADInterstitialView();
    EXPECT_FALSE(probe::overlayShows("Interstitial (tap to close)"));
    m_engine.tap(160, 284);
    // Nothing covers the scene now, so the same tap counts. This also proves that the 0 above came
    // from the interstitial and not from a scene deaf to taps.
    EXPECT_EQ(scene.touches, 1);
}

}  // namespace
