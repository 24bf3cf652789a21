#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "OverlayProbe.h"
#include "TestSupport.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostCalls.h"

namespace host = engine::host;
namespace fs = std::filesystem;

namespace {

const char* const kClass = "org/example/HostActivity";

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::unregisterAll();
        m_refsBefore = host::liveLocalRefCount();
        host::installDesktopHost({kClass, "9.8.7"});
    }
    void TearDown() override {
        host::unregisterAll();
        EXPECT_EQ(host::liveLocalRefCount(), m_refsBefore) << "a call left a local reference behind";
    }

    // The way the game's helpers call: look up, make strings, call, release all.
    void callVoid(const char* name, const char* sig, const std::vector<std::string>& strings, const int* number = nullptr) {
        host::StaticMethodInfo info;
        ASSERT_TRUE(host::getStaticMethodInfo(info, kClass, name, sig)) << name;
        std::vector<host::Arg> args;
        std::vector<host::LocalRef> made;
        for (const auto& s : strings) {
            made.push_back(host::newStringUTF(s));
            args.push_back(host::Arg::ofString(made.back()));
        }
        if (number) args.push_back(host::Arg::ofInt(*number));
        host::callStaticVoidMethod(info, args);
        for (auto r : made) host::deleteLocalRef(r);
        host::deleteLocalRef(info.classRef);
    }
    void postScore(int score) { callVoid("postScore", "(I)V", {}, &score); }
    bool callBool(const char* name) {
        host::StaticMethodInfo info;
        if (!host::getStaticMethodInfo(info, kClass, name, "()Z")) return false;
        bool result = host::callStaticBooleanMethod(info);
        host::deleteLocalRef(info.classRef);
        return result;
    }

    testsupport::HeadlessEngine m_engine;
    int m_refsBefore = 0;
};

TEST_F(HostTest, MissingMethodsAreFoundMissingAndCallNothing) {
    struct Case {
        const char *cls, *name, *sig;
    } cases[] = {
        {"org/example/Nowhere", "postScore", "(I)V"},
        {kClass, "noSuchMethod", "()V"},
        {kClass, "postScore", "(Ljava/lang/String;)V"},  // right name, wrong signature
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name + c.sig);
        host::StaticMethodInfo info;
        EXPECT_FALSE(host::getStaticMethodInfo(info, c.cls, c.name, c.sig));
        EXPECT_EQ(info.classRef, 0);
        // Calling with the failed lookup gives the neutral results.
        host::callStaticVoidMethod(info);
        EXPECT_FALSE(host::callStaticBooleanMethod(info));
        EXPECT_EQ(host::callStaticObjectMethod(info), 0);
    }
    EXPECT_TRUE(m_engine.events("host").empty());
    EXPECT_EQ(host::liveLocalRefCount(), m_refsBefore);
}

TEST_F(HostTest, CallsPassArgumentsReturnResultsAndAreRecorded) {
    host::StaticMethodInfo info;
    ASSERT_TRUE(host::getStaticMethodInfo(info, kClass, "getAppVersion", "()Ljava/lang/String;"));
    EXPECT_EQ(host::liveLocalRefCount(), m_refsBefore + 1) << "the class reference is a local reference";
    host::LocalRef version = host::callStaticObjectMethod(info);
    EXPECT_EQ(host::getStringUTFChars(version), "9.8.7");
    host::deleteLocalRef(version);
    host::deleteLocalRef(info.classRef);

    int value = 100;
    callVoid("postAchievement", "(Ljava/lang/String;I)V", {"CgkI_first"}, &value);
    EXPECT_FALSE(callBool("isSignedIn"));
    callVoid("signIn", "()V", {});
    EXPECT_TRUE(callBool("isSignedIn"));
    callVoid("signOut", "()V", {});
    EXPECT_FALSE(callBool("isSignedIn"));

    auto calls = m_engine.events("host");
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].field("method"), "getAppVersion");
    EXPECT_EQ(calls[0].field("result"), "9.8.7");
    EXPECT_EQ(calls[1].field("method"), "postAchievement");
    EXPECT_EQ(engine::EventLog::toJsonLine("host", calls[1].fields, 0),
              R"({"t":0,"type":"host","method":"postAchievement","args":["CgkI_first",100]})");
    EXPECT_EQ(calls[2].field("result"), "false");
    EXPECT_EQ(calls[4].field("result"), "true");
    EXPECT_EQ(calls[6].field("result"), "false");
}

TEST_F(HostTest, LeaderboardShowsTheBestTenOverTheSceneUntilTapped) {
    probe::CountingScene scene;
    m_engine.frame();
    int scores[] = {5, 120, 33, 7, 64, 120, 2, 88, 19, 41, 1, 250};
    for (int s : scores) postScore(s);

    EXPECT_TRUE(callBool("showScores"));
    m_engine.frame();
    auto texts = probe::overlayTexts();
    std::vector<std::string> shown;
    for (const auto& t : texts)
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) shown.push_back(t);
    EXPECT_EQ(shown, (std::vector<std::string>{"250", "120", "120", "88", "64", "41", "33", "19", "7", "5"}));
    EXPECT_TRUE(probe::overlayShows("10."));
    EXPECT_FALSE(probe::overlayShows("11."));

    // The tap that closes it does not reach the game.
    m_engine.tap(320, 568);
    EXPECT_EQ(probe::overlayChild("host.leaderboard"), nullptr);
    EXPECT_EQ(scene.touches, 0);
    m_engine.tap(320, 568);
    EXPECT_EQ(scene.touches, 1);
}

TEST_F(HostTest, LeaderboardStoresTextThroughBoundParameters) {
    int value = 100;
    const std::string id = "x'); DROP TABLE scores; --";
    postScore(10);
    callVoid("postAchievement", "(Ljava/lang/String;I)V", {id}, &value);
    value = 50;  // a lower value never replaces a higher one
    callVoid("postAchievement", "(Ljava/lang/String;I)V", {id}, &value);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_engine.dataDir() / "leaderboard.db").string().c_str(), &db), SQLITE_OK);
    auto single = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(single("SELECT count(*) FROM scores"), "1");
    EXPECT_EQ(single("SELECT id || ':' || value FROM achievements"), id + ":100");
    sqlite3_close(db);
}

TEST_F(HostTest, SharingSavesPictureAndMessageAndSaysWhere) {
    fs::path picture = m_engine.dataDir() / "solochain2_score.jpg";
    std::ofstream(picture, std::ios::binary) << "JPEGDATA";
    callVoid("postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V", {"Score 12! しりとり", picture.string()});
    callVoid("postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V", {"again", picture.string()});

    std::vector<fs::path> images, messages;
    for (const auto& entry : fs::directory_iterator(m_engine.dataDir() / "share"))
        (entry.path().extension() == ".txt" ? messages : images).push_back(entry.path());
    ASSERT_EQ(images.size(), 2u) << "two shares in one second must not overwrite each other";
    ASSERT_EQ(messages.size(), 2u);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    EXPECT_EQ(read(images[0]), "JPEGDATA");
    std::string both = read(messages[0]) + "|" + read(messages[1]);
    EXPECT_TRUE(both == "Score 12! しりとり|again" || both == "again|Score 12! しりとり") << both;

    bool saysWhere = false;
    for (const auto& t : probe::overlayTexts())
        if (t.find((m_engine.dataDir() / "share").string()) != std::string::npos) saysWhere = true;
    EXPECT_TRUE(saysWhere);
    m_engine.pump(3.2);
    EXPECT_EQ(probe::overlayChild("host.notice"), nullptr) << "the notice goes away by itself";
}

TEST_F(HostTest, SharingAMissingPictureSavesNothing) {
    callVoid("postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V",
             {"msg", (m_engine.dataDir() / "nowhere.jpg").string()});
    EXPECT_TRUE(fs::is_empty(m_engine.dataDir() / "share"));
    EXPECT_NE(probe::overlayChild("host.notice"), nullptr);
}

TEST_F(HostTest, AnalyticsAreAppendedAsJsonLines) {
    callVoid("sendScreen", "(Ljava/lang/String;)V", {"タイトル"});
    callVoid("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {"ボタン", "押下", "say \"hi\""});
    std::ifstream in(m_engine.dataDir() / "analytics.jsonl");
    std::string first, second, none;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_FALSE(std::getline(in, none));
    EXPECT_NE(first.find(R"("type":"screen","name":"タイトル")"), std::string::npos) << first;
    EXPECT_NE(second.find(R"("category":"ボタン","action":"押下","label":"say \"hi\"")"), std::string::npos) << second;
}

}  // namespace
