// Several games on one data folder at once (two windows, or four started
// together): no finished game and no better score is lost, and the first
// lookup of each game finds its word while the dictionary copy is made.
#include <gtest/gtest.h>

#include "Reliability.h"
#include "TestSupport.h"
#include "app/Encription.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"

using namespace reliability;

namespace {

const char* const kChain[] = {"しりとり", "りんご", "ごりら", "らっぱ"};

// A lookup the test's service holds back until released: the game waits
// at it in real time, with its settings read and its game under way.
const char* const kHoldWord = "notaword";

std::string holdAttempt() {
    return std::string("tap-text Add a word\nwait 0.3\ntype ") + kHoldWord +
           "\ntap-text Add\nwait-idle 60\nwait 0.3\nexpect-text That word was not found.\ntap-text Close\nwait 0.3\n";
}

// A game of `words` words from the chain, held once after the first (when
// hold is set), then given up; its result panel flushes the settings. The
// rules open by themselves only on the folder's first game.
std::string gameOf(int words, bool hold, bool first = true) {
    std::string script = (first ? toFirstGame() : std::string("wait 2.5\ntap-text Start\nwait 1.5\n")) + attempt(std::string("type ") + kChain[0]) + "expect-text 1\n";
    if (hold) script += holdAttempt();
    for (int i = 1; i < words; ++i)
        script += attempt(std::string("type ") + kChain[i]) + "expect-text " + std::to_string(i + 1) + "\n";
    return script + "tap-image btn_game_finish.png\nwait 2\ntap-text Back to title\nwait 4\n";
}

std::string heldNotFound(const std::string&) { return FakeKeywordServer::later(FakeKeywordServer::ok(FakeKeywordServer::rss(""))); }

struct Stored {
    int finished = 0;
    int best = 0;
};

// The folder's settings as the next game would read them.
Stored storedIn(const fs::path& dataDir) {
    engine::Files files;
    files.setWritableFolder(dataDir.string());
    engine::Settings stored = testsupport::storedSettings(files);
    Stored s;
    s.finished = stored.getInt(USER_DEFAULT_CLEAR_COUNT, 0);
    const std::string key = Encription::bestScoreKey();
    s.best = std::atoi(Encription::xorEncode(key, stored.getString(key)).c_str());
    return s;
}

// The rules open by themselves on a folder's first game only, so of games
// started together only the one that happens to come first would show them.
void markRulesSeen(const fs::path& dataDir) {
    testsupport::HeadlessEngine engine;
    engine::Files::getInstance()->setWritableFolder(dataDir.string());
    engine::Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);
    ASSERT_TRUE(engine::Settings::getInstance()->flush());
}

Game gameIn(const TempDir& dir, const fs::path& dataDir, int index, const std::string& endpoint) {
    Game game;
    game.dataDir = dataDir;
    game.outDir = dir / ("out-" + std::to_string(index));
    game.endpoint = endpoint;
    game.size = "160x284";
    return game;
}

}  // namespace

// Game B starts first; game A scores 2 and ends while B is still playing;
// B then ends with 1. The folder keeps A's best and both games' count.
TEST(ConcurrentGames, TwoWindowsKeepTheBestAndBothCounts) {
    TempDir dir("two");
    FakeKeywordServer server(heldNotFound);
    const fs::path data = dir / "data";
    const Game b = gameIn(dir, data, 0, server.endpoint());
    const Game a = gameIn(dir, data, 1, server.endpoint());

    Outcome outB;
    std::thread runB([&] { outB = b.play(gameOf(1, true)); });
    ASSERT_TRUE(server.waitForHeld(1, std::chrono::seconds(40))) << "B never got to its lookup";
    const Outcome outA = a.play(gameOf(2, false, false));
    server.releaseHeld();
    runB.join();

    for (const Outcome* o : std::vector<const Outcome*>{&outA, &outB}) {
        EXPECT_FALSE(o->timedOut);
        EXPECT_EQ(0, o->status) << o->errors;
    }
    const Stored stored = storedIn(data);
    EXPECT_EQ(2, stored.finished);
    EXPECT_EQ(2, stored.best);
}

// Four games started at once on a fresh folder: each one's first lookup
// finds its word (the copy is made once, whole), and all four are under way
// before any ends, so every flush meets the others'.
TEST(ConcurrentGames, FourAtOnceOnAFreshFolder) {
    TempDir dir("four");
    FakeKeywordServer server(heldNotFound);
    const fs::path data = dir / "data";
    markRulesSeen(data);  // the settings file only: the dictionary's copy is still to be made
    std::vector<Outcome> outcomes(4);
    std::vector<std::thread> runs;
    for (int i = 0; i < 4; ++i) {
        runs.emplace_back(
            [&, i] { outcomes[i] = gameIn(dir, data, i, server.endpoint()).play(gameOf(i + 1, true, false)); });
    }
    const bool allHeld = server.waitForHeld(4, std::chrono::seconds(40));
    server.releaseHeld();
    for (auto& t : runs) t.join();
    std::string errors;
    for (const Outcome& o : outcomes) errors += o.errors;
    ASSERT_TRUE(allHeld) << "not all four got to their lookup: " << errors;

    for (const Outcome& o : outcomes) {
        EXPECT_FALSE(o.timedOut);
        EXPECT_EQ(0, o.status) << o.errors;  // expect-text 1 after the first word
    }
    const Stored stored = storedIn(data);
    EXPECT_EQ(4, stored.finished);
    EXPECT_EQ(4, stored.best);
    // One copy, no temporary file left beside it.
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}
