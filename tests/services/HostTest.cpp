/*
 * Drives DesktopHost through SimulatedHostCalls, as the game's helpers do: look a static method up
 * by class, name and signature, make string arguments as local references, call, then delete the
 * references. The fixture registers the host with the call table, and its TearDown counts the
 * references still alive. Besides return values, the effect of a call is read from the "host"
 * events in the log, from the nodes and texts in the overlay, and from the files under the
 * engine's data folder. One test builds its own engine and host, as it needs a narrow window.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "OverlayProbe.h"
#include "TestSupport.h"
#include "engine/text/Label.h"
#include "engine/host/SimulatedHostCalls.h"
#include "host/DesktopHost.h"

namespace host_calls = engine::host;
namespace fs = std::filesystem;

namespace {

// Goes into both the config and the lookups; a lookup under another class name fails.
const char* const kClass = "org/example/HostActivity";

host::DesktopHostConfig testConfig() {
    host::DesktopHostConfig c;
    c.hostClass = kClass;
    c.appVersion = "9.8.7";
    c.font = std::string(SOLOCHAIN_BINARY_DIR) + "/assets/Font/mgenplus-2m-medium.ttf";
    c.panelImage = "System/com_dialog.png";
    c.buttonImage = "System/btn_common.png";
    c.designSize = engine::Size(640, 1136);
    c.shareFilePrefix = "game";
    // A callable, not a value: the host gets the texts by calling it. The achievement ids in it
    // are what postAchievement takes, the second words what the panel shows.
    c.texts = [] {
        host::HostTexts t;
        t.rankingTitle = "Best";
        t.noScores = "None yet";
        t.achievementsTitle = "Medals";
        t.close = "Close";
        t.sharedAt = "Saved in";
        t.shareFailed = "Not saved";
        t.messageCopied = "Copied";
        t.achievements = {{"first", "First"}, {"fifty", "Fifty"}};
        return t;
    };
    return c;
}

class HostTest : public ::testing::Test {
protected:
    HostTest() : m_host(testConfig()) { m_host.registerWith(m_calls); }
    void TearDown() override { EXPECT_EQ(m_calls.liveLocalRefCount(), 0) << "a call left a local reference behind"; }

    // The way the game's helpers call: look up, make strings, call, delete all.
    void callVoid(const char* name, const char* sig, const std::vector<std::string>& strings,
                  const int* number = nullptr) {
        host_calls::StaticMethod method;
        // A failed ASSERT leaves this helper only; the test that called it runs on, marked as
        // failed.
        ASSERT_TRUE(m_calls.findStaticMethod(method, kClass, name, sig)) << name;
        std::vector<host_calls::Arg> args;
        std::vector<host_calls::LocalRef> made;
        for (const auto& s : strings) {
            made.push_back(m_calls.newString(s));
            args.push_back(host_calls::Arg::ofString(made.back()));
        }
        // The number goes last, which fits the signatures used here: strings first, then I.
        if (number) args.push_back(host_calls::Arg::ofInt(*number));
        m_calls.callVoid(method, args);
        for (auto r : made) m_calls.deleteLocalRef(r);
        m_calls.deleteLocalRef(method.classRef);
    }
    void postScore(int score) { callVoid("postScore", "(I)V", {}, &score); }
    void postAchievement(const std::string& id, int value) {
        callVoid("postAchievement", "(Ljava/lang/String;I)V", {id}, &value);
    }
    void share(const std::string& message, const std::string& picture) {
        callVoid("postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V", {message, picture});
    }
    // A method that is not found gives false too, so an expected false does not prove that the
    // call was made; the event log does that.
    bool callBool(const char* name) {
        host_calls::StaticMethod method;
        if (!m_calls.findStaticMethod(method, kClass, name, "()Z")) return false;
        const bool result = m_calls.callBoolean(method);
        m_calls.deleteLocalRef(method.classRef);
        return result;
    }
    // Splits at line breaks, as a wrapped notice is one text of several lines. It takes in every
    // text of the overlay, so the notice has to be the first one there.
    std::vector<std::string> noticeLines() const {
        std::vector<std::string> lines;
        for (const std::string& text : probe::overlayTexts()) {
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) lines.push_back(line);
        }
        return lines;
    }

    // Order matters: members are destroyed in reverse, so the host goes first, then the call table
    // it is registered with, then the engine.
    testsupport::HeadlessEngine m_engine;
    host_calls::SimulatedHostCalls m_calls;
    host::DesktopHost m_host;
};

TEST_F(HostTest, MissingMethodsAreFoundMissingAndCallNothing) {
    struct Case {
        const char *cls, *name, *sig;
    } cases[] = {
        {"org/example/Nowhere", "postScore", "(I)V"},
        {kClass, "noSuchMethod", "()V"},
        {kClass, "postScore", "(Ljava/lang/String;)V"},  // right name, wrong signature
        {kClass, nullptr, "()V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + (c.name ? c.name : "(null)") + c.sig);
        host_calls::StaticMethod method;
        EXPECT_FALSE(m_calls.findStaticMethod(method, c.cls, c.name, c.sig));
        // No reference is handed out on failure, so there is nothing to delete here and TearDown
        // still counts 0.
        EXPECT_EQ(method.classRef, 0u);
        // Calling with the failed lookup gives the neutral results.
        m_calls.callVoid(method);
        EXPECT_FALSE(m_calls.callBoolean(method));
        EXPECT_EQ(m_calls.callObject(method), 0u);
    }
    EXPECT_TRUE(m_engine.events("host").empty());
}

TEST_F(HostTest, CallsPassArgumentsReturnResultsAndAreRecorded) {
    host_calls::StaticMethod method;
    ASSERT_TRUE(m_calls.findStaticMethod(method, kClass, "getAppVersion", "()Ljava/lang/String;"));
    EXPECT_EQ(m_calls.liveLocalRefCount(), 1) << "the class reference is a local reference";
    const host_calls::LocalRef version = m_calls.callObject(method);
    EXPECT_EQ(m_calls.stringText(version), "9.8.7");
    m_calls.deleteLocalRef(version);
    m_calls.deleteLocalRef(method.classRef);

    postAchievement("first", 100);
    EXPECT_FALSE(callBool("isSignedIn"));
    callVoid("signIn", "()V", {});
    EXPECT_TRUE(callBool("isSignedIn"));
    callVoid("signOut", "()V", {});
    EXPECT_FALSE(callBool("isSignedIn"));

    auto calls = m_engine.events("host");
    // One event per call, none for the lookups: getAppVersion, postAchievement, isSignedIn,
    // signIn, isSignedIn, signOut, isSignedIn. The three answers to isSignedIn thus stand at 2, 4
    // and 6.
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].field("method"), "getAppVersion");
    EXPECT_EQ(calls[0].field("result"), "9.8.7");
    EXPECT_EQ(engine::EventLog::toJsonLine("host", calls[1].fields, 0),
              R"({"t":0,"type":"host","method":"postAchievement","args":["first",100]})");
    EXPECT_EQ(calls[2].field("result"), "false");
    EXPECT_EQ(calls[4].field("result"), "true");
    EXPECT_EQ(calls[6].field("result"), "false");
}

TEST_F(HostTest, RankingShowsTheBestTenDistinctScoresAndTheAchievementsUntilTapped) {
    probe::CountingScene scene;
    m_engine.frame();
    // Give-ups before the first word score 0; a score reached twice is one entry.
    for (int s : {0, 5, 120, 0, 33, 7, 64, 120, 2, 88, 0, 19, 41, 1, 250, 0, 0}) postScore(s);
    postAchievement("fifty", 100);

    EXPECT_TRUE(callBool("showScores"));
    m_engine.frame();
    std::vector<std::string> numbers;
    // Keeps texts made of digits alone, which are the scores; a rank such as "10." has a dot and
    // drops out.
    for (const auto& t : probe::overlayTexts())
        if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(t);
    // Without the zeros and the second 120, eleven scores are left; the lowest, 1, falls off the
    // end.
    EXPECT_EQ(numbers, (std::vector<std::string>{"250", "120", "88", "64", "41", "33", "19", "7", "5", "2"}));
    EXPECT_TRUE(probe::overlayShows("10."));
    EXPECT_FALSE(probe::overlayShows("11."));
    EXPECT_TRUE(probe::overlayShows("Best"));
    EXPECT_TRUE(probe::overlayShows("Medals"));
    // Reached: bright, with its date; not yet: dim, without.
    const engine::Label* first = probe::overlayLabel("First");
    const engine::Label* fifty = probe::overlayLabel("Fifty");
    ASSERT_TRUE(first && fifty);
    // Only "fifty" was posted, so "First" is the dim one, with the lower red value.
    EXPECT_LT(first->getTextColor().r, fifty->getTextColor().r);
    int dates = 0;
    // Matches the shape of 2000-01-31. The length is tested first, which keeps t[4] and t[7] in
    // range; each match adds 1.
    for (const auto& t : probe::overlayTexts()) dates += t.size() == 10 && t[4] == '-' && t[7] == '-';
    EXPECT_EQ(dates, 1);

    // The tap that closes it does not reach the game.
    m_engine.tap(320, 568);
    EXPECT_EQ(probe::overlayChild("host.ranking"), nullptr);
    EXPECT_EQ(scene.touches, 0);
    m_engine.tap(320, 568);
    EXPECT_EQ(scene.touches, 1);
}

TEST_F(HostTest, AnEmptyRankingSaysSo) {
    // A score of 0 is taken but not listed, so the ranking still counts as empty.
    postScore(0);
    EXPECT_TRUE(callBool("showAchievements"));
    EXPECT_TRUE(probe::overlayShows("None yet"));
    EXPECT_FALSE(probe::overlayShows("1."));
}

TEST_F(HostTest, LeaderboardStoresTextThroughBoundParameters) {
    // Pasted into the SQL, the quote would end the literal and the rest would run as a statement.
    // Bound as a parameter it is plain text and comes back unchanged.
    const std::string id = "x'); DROP TABLE scores; --";
    postScore(10);
    postAchievement(id, 100);
    postAchievement(id, 50);  // a lower value never replaces a higher one

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((m_engine.dataDir() / "leaderboard.db").string().c_str(), &db), SQLITE_OK);
    // Returns the first column of the first row, or an empty string on failure, which then fails
    // the comparison. The text is copied before sqlite3_finalize, as the pointer is not valid
    // after it.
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
    const fs::path picture = m_engine.dataDir() / "score.jpg";
    std::ofstream(picture, std::ios::binary) << "JPEGDATA";
    share("Score 12! しりとり", picture.string());
    share("again", picture.string());

    std::vector<fs::path> images, messages;
    // The folder is read in no set order, so images[0] and messages[0] may belong to either share.
    // Hence one content for both pictures, and both orders allowed for the messages.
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
    EXPECT_EQ(images[0].filename().string().rfind("game-", 0), 0u) << images[0];
    const std::string both = read(messages[0]) + "|" + read(messages[1]);
    EXPECT_TRUE(both == "Score 12! しりとり|again" || both == "again|Score 12! しりとり") << both;

    const std::vector<std::string> lines = noticeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Saved in");
    std::string path;
    // Wrapping only adds line breaks, so joining the lines without a separator gives the path
    // back.
    for (size_t i = 1; i < lines.size(); ++i) path += lines[i];
    EXPECT_EQ(path.find((m_engine.dataDir() / "share").string()), 0u) << path;
    m_engine.pump(3.2);
    EXPECT_EQ(probe::overlayChild("host.notice"), nullptr) << "the notice goes away by itself";
}

TEST(HostNotice, ALongPathBreaksAtSlashesOnly) {
    // A narrow window and a deep folder of long names.
    testsupport::HeadlessEngine engine(320, 568);
    fs::path deep = engine.dataDir();
    for (const char* name : {"a-rather-long-folder-name", "another-long-one", "and-a-third-folder", "x"})
        deep /= name;
    fs::create_directories(deep);
    engine::Files::getInstance()->setWritableFolder(deep.string());
    host::DesktopHost desktop(testConfig());
    const fs::path picture = engine.dataDir() / "p.png";
    std::ofstream(picture, std::ios::binary) << "PNG";
    desktop.postWithImage("m", picture.string());

    const engine::Node* notice = probe::overlayChild("host.notice");
    ASSERT_NE(notice, nullptr);
    const engine::Label* label = nullptr;
    for (const auto& child : notice->getChildren())
        if (auto* l = dynamic_cast<const engine::Label*>(child.get())) label = l;
    ASSERT_NE(label, nullptr);
    const std::vector<std::string> lines = label->getLines();
    ASSERT_GE(lines.size(), 4u) << "the path needs several lines here";
    std::string path;
    for (size_t i = 1; i < lines.size(); ++i) {
        path += lines[i];
        // The last line is left out, as it ends in the file name.
        if (i + 1 < lines.size()) {
            EXPECT_EQ(lines[i].back(), '/') << "line " << i << " ends inside a name: " << lines[i];
        }
    }
    // Would differ if wrapping had lost or added a character in the folder part.
    EXPECT_EQ(fs::path(path).parent_path(), deep / "share");
    EXPECT_LE(label->getSize().width, 320.0f);
}

TEST_F(HostTest, SharingAMissingPictureSavesNothing) {
    share("msg", (m_engine.dataDir() / "nowhere.jpg").string());
    share("msg", "");
    // The exists test comes first because is_empty throws on a path that is not there.
    EXPECT_TRUE(!fs::exists(m_engine.dataDir() / "share") || fs::is_empty(m_engine.dataDir() / "share"));
    EXPECT_TRUE(probe::overlayShows("Not saved"));
}

// A share folder that is a link to a folder elsewhere is not ours: nothing
// is written through it; an empty picture (a capture cut short) is no
// picture. Both say so.
TEST_F(HostTest, SharingRefusesALinkedFolderAndAnEmptyPicture) {
    const fs::path picture = m_engine.dataDir() / "score.jpg";
    const fs::path elsewhere = m_engine.dataDir() / "elsewhere";
    fs::create_directories(elsewhere);
    // share must not exist yet, or making the link would throw.
    fs::create_symlink(elsewhere, m_engine.dataDir() / "share");
    std::ofstream(picture, std::ios::binary) << "JPEGDATA";
    share("msg", picture.string());
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(probe::overlayShows("Not saved"));

    // Removes the link itself, not the folder it points to, so the next share finds no share
    // folder at all.
    fs::remove(m_engine.dataDir() / "share");
    // Truncates the file to zero bytes: it is there, unlike in the test above, but holds nothing.
    std::ofstream(picture, std::ios::binary | std::ios::trunc).flush();
    share("msg", picture.string());
    EXPECT_TRUE(!fs::exists(m_engine.dataDir() / "share") || fs::is_empty(m_engine.dataDir() / "share"));
}

TEST_F(HostTest, AnalyticsAreAppendedAsJsonLines) {
    callVoid("sendScreen", "(Ljava/lang/String;)V", {"タイトル"});
    callVoid("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {"ボタン", "押下", "say \"hi\""});
    callVoid("sendScreen", "(Ljava/lang/String;)V", {"bad \xff byte"});
    std::ifstream in(m_engine.dataDir() / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    // parse throws on a broken line, so reaching the checks means each line is whole JSON.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["type"], "screen");
    EXPECT_EQ(lines[0]["name"], "タイトル");
    EXPECT_EQ(lines[1]["type"], "event");
    EXPECT_EQ(lines[1]["category"], "ボタン");
    EXPECT_EQ(lines[1]["action"], "押下");
    EXPECT_EQ(lines[1]["label"], "say \"hi\"");
    // A byte that is no UTF-8 keeps the line readable and is not lost.
    EXPECT_EQ(lines[2]["name"], "bad \uFFFD byte");
    // The raw bytes in hex: 62 61 64 20 is "bad ", then ff, then 20 62 79 74 65 for " byte".
    EXPECT_EQ(lines[2]["bytes_hex"]["name"], "62616420ff2062797465");
    for (const auto& line : lines) EXPECT_EQ(line["time"].get<std::string>().size(), 19u);
}

}  // namespace
