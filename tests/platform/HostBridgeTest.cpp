#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildSettings.h"
#include "TestSupport.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostCalls.h"
#include "platform/AppVersion.h"
#include "platform/GameCenter.h"
#include "platform/GoogleAnalytics.h"
#include "platform/HostHelpers.h"
#include "platform/SocialShare.h"

namespace {

namespace host = engine::host;

// "method(arg,arg)" for each host call, in order.
std::vector<std::string> hostCalls(const testsupport::HeadlessEngine& engine) {
    std::vector<std::string> calls;
    for (const auto& e : engine.events("host")) {
        std::string call = e.field("method") + "(";
        for (const auto& f : e.fields) {
            if (f.first != "args") continue;
            const auto& args = f.second.asValueVector();
            for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i].asString();
        }
        calls.push_back(call + ")");
    }
    return calls;
}

class HostBridge : public ::testing::Test {
protected:
    void SetUp() override {
        host::unregisterAll();
        host::installDesktopHost({settings::kHostClass, settings::kAppVersion});
    }
    void TearDown() override { host::unregisterAll(); }
    testsupport::HeadlessEngine engine;
};

TEST_F(HostBridge, FacadesCallTheHostWithTheirArguments) {
    GameCenter::login();  // nothing to do on this platform
    GameCenter::postScore(42);
    GameCenter::postAchievement(SCORE_50, 100);
    GameCenter::postAchievement(static_cast<AchievementType>(5), 100);  // no id: no call
    SocialShare::postWithImage("message", "/tmp/shot.jpg");
    GoogleAnalytics::setup();
    GoogleAnalytics::sendScreen(MAIN);
    GoogleAnalytics::sendEvent(BUTTON, "", RANKING);
    EXPECT_EQ(settings::kAppVersion, AppVersion::getAppVersion());
    EXPECT_EQ(0, host::liveLocalRefCount());

    const std::vector<std::string> expected = {
        "postScore(42)",
        std::string("postAchievement(") + settings::kAchievementIds[SCORE_50] + ",100)",
        "postWithImage(message,/tmp/shot.jpg)",
        "sendScreen(しりとり)",
        "sendEvent(ボタン,押下,ランキング)",
        "getAppVersion()",
    };
    EXPECT_EQ(expected, hostCalls(engine));
}

TEST_F(HostBridge, AnalyticsNamesAndLabels) {
    const std::pair<AnalyticsScreenType, const char*> screens[] = {
        {TITLE, "タイトル"}, {MAIN, "しりとり"}, {RESULT, "リザルト"}, {static_cast<AnalyticsScreenType>(3), "タイトル"}};
    const std::pair<AnalyticsButtonLabelType, const char*> buttons[] = {
        {CUSTOM, "own"},   {RANKING, "ランキング"}, {MANUAL, "マニュアル"},
        {CREDIT, "クレジット"}, {CREDIT_LINK, "クレジット内のリンク"}, {SHARE, "共有"},
        {BACK_TO_TITLE, "タイトルへ戻る"}, {static_cast<AnalyticsButtonLabelType>(7), "own"},
    };
    std::vector<std::string> expected;
    for (const auto& s : screens) {
        GoogleAnalytics::sendScreen(s.first);
        expected.push_back(std::string("sendScreen(") + s.second + ")");
    }
    for (const auto& b : buttons) {
        GoogleAnalytics::sendEvent(BUTTON, "own", b.first);
        expected.push_back(std::string("sendEvent(ボタン,押下,") + b.second + ")");
    }
    GoogleAnalytics::sendEvent(static_cast<AnalyticsCategoryType>(1), "own", RANKING);  // dropped
    EXPECT_EQ(expected, hostCalls(engine));
    EXPECT_EQ(0, host::liveLocalRefCount());
}

TEST_F(HostBridge, HelpersReleaseEveryReferenceAndPassResultsBack) {
    std::vector<std::string> seen;
    const std::string cls = settings::kHostClass;
    host::registerStaticMethod(cls, "probeBool", "()Z", [](const std::vector<host::HostValue>&) { return "true"; });
    host::registerStaticMethod(cls, "probeText", "()Ljava/lang/String;",
                               [](const std::vector<host::HostValue>&) { return "ひらがな"; });
    host::registerStaticMethod(cls, "probeString", "(Ljava/lang/String;)V",
                               [&seen](const std::vector<host::HostValue>& a) {
                                   seen.push_back(a.at(0).text);
                                   return "";
                               });
    EXPECT_TRUE(helper::gamecenter::callStaticBoolMethod("probeBool"));
    EXPECT_EQ("ひらがな", helper::appversion::callStaticVoidMethod("probeText"));
    helper::gamecenter::callStaticVoidMethodWithString("probeString", "日本語");
    helper::gamecenter::callStaticVoidMethodWithString("probeString", nullptr);
    EXPECT_EQ((std::vector<std::string>{"日本語", ""}), seen);
    EXPECT_EQ(0, host::liveLocalRefCount());

    // A known name under another signature is a different method: missing.
    EXPECT_FALSE(helper::gamecenter::callStaticBoolMethod("postScore"));
}

TEST_F(HostBridge, MissingMethodsGiveNeutralResults) {
    host::unregisterAll();
    engine.clearEvents();
    GameCenter::postScore(1);
    GameCenter::postAchievement(FIRST_PLAY, 100);
    EXPECT_FALSE(GameCenter::showScores());
    EXPECT_FALSE(GameCenter::showAchievements());
    GameCenter center;
    center.signIn();
    center.signOut();
    EXPECT_FALSE(center.isSignedIn());
    EXPECT_EQ("", AppVersion::getAppVersion());
    SocialShare::postWithImage("m", "p");
    GoogleAnalytics::sendScreen(TITLE);
    GoogleAnalytics::sendEvent(BUTTON, "", SHARE);
    helper::gamecenter::callStaticVoidMethod("nothing");
    helper::gamecenter::callStaticVoidMethodWithString("nothing", "x");

    EXPECT_TRUE(engine.events("host").empty());
    EXPECT_EQ(0, host::liveLocalRefCount());
}

}  // namespace
