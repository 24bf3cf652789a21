/*
 * Checks the path from the game's static helpers to the host platform, using simulated host calls
 * in place of a real device. The fixture installs its own simulated calls as the current ones, a
 * test registers the methods it wants to exist, and the helpers then reach them by class, name and
 * signature. Results are read back in two ways: from the engine's "host" events, and from the
 * argument texts the registered methods stored. A last test, outside the fixture, loads the
 * desktop host's texts for each language.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildSettings.h"
#include "GameHost.h"
#include "TestSupport.h"
#include "app/LocalizedString.h"
#include "engine/host/SimulatedHostCalls.h"
#include "platform/AppVersion.h"
#include "platform/GameCenter.h"
#include "platform/GoogleAnalytics.h"
#include "platform/HostHelpers.h"
#include "platform/SocialShare.h"

namespace {

namespace host_calls = engine::host;

// "method(arg,arg)" for each host call, in order.
std::vector<std::string> hostCalls(const testsupport::HeadlessEngine& engine) {
    std::vector<std::string> calls;
    for (const auto& e : engine.events("host")) {
        std::string call = e.field("method") + "(";
        // Fields other than args are skipped, so a call without arguments still ends up as
        // "method()". The comma goes in front of each argument but the first: ("a", "b") gives
        // "method(a,b)".
        for (const auto& f : e.fields) {
            if (f.first != "args") continue;
            const auto& args = f.second.asValueVector();
            for (size_t i = 0; i < args.size(); ++i) call += (i ? "," : "") + args[i].asString();
        }
        calls.push_back(call + ")");
    }
    return calls;
}

// The game's helpers over a simulated host with only the methods a test
// registers.
class HostBridge : public ::testing::Test {
protected:
    HostBridge() { host_calls::setCurrentHostCalls(&calls); }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while calls still exists and does not dangle into the next test.
    ~HostBridge() override { host_calls::setCurrentHostCalls(nullptr); }
    // Runs after each test of the fixture: a helper that leaves a local reference unreleased on
    // any path, including the missing-method ones, fails here.
    void TearDown() override { EXPECT_EQ(0, calls.liveLocalRefCount()); }

    // Registers name(signature) on the game's host class, noting each call's arguments.
    void probe(const char* name, const char* signature, std::string result = "") {
        // The signature is part of the key, so a probe answers only a helper that asks for exactly
        // these parameter and return types. The lambda writes to received through this and returns
        // the fixed result as text, for example "true" for a boolean.
        calls.registerStaticMethod(settings::kHostClass, name, signature,
                                   [this, result](const std::vector<host_calls::HostValue>& args) {
                                       std::vector<std::string> texts;
                                       for (const auto& a : args) texts.push_back(a.text);
                                       received.push_back(texts);
                                       return result;
                                   });
    }

    // Declared first, so the engine is built before the simulated calls and outlives them.
    testsupport::HeadlessEngine engine;
    host_calls::SimulatedHostCalls calls;
    // One entry per probed call, in call order. A call without arguments adds an empty list, which
    // differs from a list holding one empty string.
    std::vector<std::vector<std::string>> received;
};

TEST_F(HostBridge, FacadesCallTheHostWithTheirArguments) {
    GameHost host;  // the desktop host, as the program makes it
    GameCenter::login();  // nothing to do on this platform
    GameCenter::postScore(42);
    GameCenter::postAchievement(SCORE_50, 100);
    GameCenter::postAchievement(static_cast<AchievementType>(5), 100);  // no id: no call
    SocialShare::postWithImage("message", "/tmp/shot.jpg");
    GoogleAnalytics::setup();
    GoogleAnalytics::sendScreen(MAIN);
    GoogleAnalytics::sendEvent(BUTTON, "", RANKING);
    EXPECT_EQ(settings::kAppVersion, AppVersion::getAppVersion());

    // login, setup and the achievement without an id have no entry, and the comparison is exact,
    // so an extra call from them would fail. getAppVersion comes last because the check above
    // already called it.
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
    // There is no GameHost here, and a call to an unregistered method leaves no host event, so
    // both methods must be registered for the calls to show up.
    probe("sendScreen", "(Ljava/lang/String;)V");
    probe("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    // The cast value 3 expects the same name as TITLE, the fallback for a screen without a name of
    // its own.
    const std::pair<AnalyticsScreenType, const char*> screens[] = {
        {TITLE, "タイトル"}, {MAIN, "しりとり"}, {RESULT, "リザルト"}, {static_cast<AnalyticsScreenType>(3), "タイトル"}};
    // Each event is sent with the label "own". Only CUSTOM and the unlisted value 7 pass it on;
    // the other types replace it with their fixed text.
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
}

// Registers one probe per helper shape, each with a short name, then compares the arguments as
// text.
TEST_F(HostBridge, EveryHelperPassesItsArgumentsAndResult) {
    probe("v", "()V");
    probe("b", "()Z", "true");
    probe("s", "(Ljava/lang/String;)V");
    probe("si", "(Ljava/lang/String;I)V");
    probe("i", "(I)V");
    probe("t", "()Ljava/lang/String;", "ひらがな");
    probe("ss", "(Ljava/lang/String;Ljava/lang/String;)V");

    helper::gamecenter::callStaticVoidMethod("v");
    EXPECT_TRUE(helper::gamecenter::callStaticBoolMethod("b"));
    helper::gamecenter::callStaticVoidMethodWithString("s", "日本語");
    helper::gamecenter::callStaticVoidMethodWithString("s", nullptr);
    helper::gamecenter::callStaticVoidMethodWithStringAndInt("si", "id", -7);
    helper::gamecenter::callStaticScore("i", 2147483647);
    // This helper returns the host's string despite the Void in its name; the kana checks that
    // multibyte text comes back unchanged.
    EXPECT_EQ("ひらがな", helper::appversion::callStaticVoidMethod("t"));
    helper::socialshare::callStaticVoidMethodWithStringAndString("ss", "a", "");

    // One row per helper call above, in order. The null string arrives as one empty argument, -7
    // keeps its sign, and 2147483647, the largest 32-bit signed value, passes undamaged.
    const std::vector<std::vector<std::string>> expected = {
        {}, {}, {"日本語"}, {""}, {"id", "-7"}, {"2147483647"}, {}, {"a", ""}};
    EXPECT_EQ(expected, received);
}

TEST_F(HostBridge, MissingMethodsGiveNeutralResults) {
    // A known name under another signature is a different method: missing.
    probe("postScore", "(Ljava/lang/String;)V");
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
    // A null method name must be tolerated like an unknown one.
    helper::gamecenter::callStaticVoidMethod(nullptr);

    // No host at all: the same.
    host_calls::setCurrentHostCalls(nullptr);
    GameCenter::postScore(1);
    EXPECT_FALSE(GameCenter::showScores());
    EXPECT_EQ("", AppVersion::getAppVersion());

    // Empty received shows that the postScore probe with the String signature was not run by the
    // int call; no host events shows that failed lookups are not recorded as calls.
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(engine.events("host").empty());
}

// The desktop host's words come from the game's strings files.
TEST(GameHostTexts, EveryTextIsDefinedInBothLanguages) {
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        // A new engine per language, with that language's folder as its assets, for example
        // assets/Text/ja.lproj, so texts() below reads that strings file.
        testsupport::HeadlessEngine engine(640, 1136, std::string(SOLOCHAIN_SOURCE_DIR) + "/assets/Text/" + language +
                                                          ".lproj");
        const host::HostTexts t = gameHostConfig().texts();
        for (const std::string* text : {&t.rankingTitle, &t.noScores, &t.achievementsTitle, &t.close, &t.sharedAt,
                                        &t.shareFailed, &t.messageCopied})
            EXPECT_FALSE(text->empty());
        // Stops the test on a wrong size, since the loop below indexes 0 to 4. The order must
        // match kAchievementIds as well.
        ASSERT_EQ(t.achievements.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(t.achievements[i].id, settings::kAchievementIds[i]);
            EXPECT_FALSE(t.achievements[i].title.empty()) << i;
        }
    }
}

}  // namespace
