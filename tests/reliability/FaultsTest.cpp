// Faults around a game: a keyword service that refuses, stalls, talks
// garbage or floods; a broken dictionary working copy; a broken or
// unwritable settings file; missing assets. The game never crashes or hangs,
// shows the error it should and takes the next good word.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <random>

#include "Reliability.h"
#include "TestSupport.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/net/HttpClient.h"

using namespace reliability;

namespace {

const char* const kLookupFailed = "The lookup failed. Please try again.";
const char* const kNotFound = "That word was not found.";
const char* const kNotInitial = "It does not start with the right kana.";

Game smallGame(const TempDir& dir) {
    Game game;
    game.dataDir = dir / "data";
    game.outDir = dir / "out";
    game.size = "160x284";
    return game;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(random());
    return s;
}

// A whole game at 160 x 284 that names no text, so it also runs without
// the strings file or the font: start, close the rules, two words, give up,
// back to the title.
const char* const kBlindGame =
    "wait 2.5\n"
    "tap-image btn_start.png\n"
    "wait 1\n"
    "tap 80 250\n"  // the rules' close button
    "wait 0.5\n"
    "tap 80 250\n"  // add a word
    "wait 0.3\n"
    "type しりとり\n"
    "tap 116 145\n"  // the dialog's add button
    "wait 1.5\n"
    "tap 44 145\n"  // the dialog's close button, in case the word was refused
    "wait 0.3\n"
    "tap 80 250\n"
    "wait 0.3\n"
    "type りんご\n"
    "tap 116 145\n"
    "wait 1.5\n"
    "tap 44 145\n"
    "wait 0.3\n"
    "tap-image btn_game_finish.png\n"
    "wait 3\n"
    "tap 80 250\n"  // back to the title
    "wait 4\n";

}  // namespace

// Each answer the service may give, in one game: the error shown, and the
// game goes on with the next good word.
TEST(Faults, KeywordServiceAnswersBadly) {
    TempDir dir("service");
    FakeKeywordServer server([](const std::string& target) {
        const std::string word = FakeKeywordServer::wordOf(target);
        if (word == "garbage") return FakeKeywordServer::ok(randomBytes(64 * 1024, 1), "text/html");
        if (word == "huge") return FakeKeywordServer::ok(std::string(10 << 20, 'x') + FakeKeywordServer::rss("りんご"));
        if (word == "stream") {  // no length announced: the body is cut off at the cap
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(10 << 20, 'x');
        }
        if (word == "error") return std::string("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
        if (word == "nonsense") return std::string("SPEAK FRIEND\r\n\r\n");
        if (word == "split") return FakeKeywordServer::ok("<hatena:furigana>りん\nご</hatena:furigana>");
        if (word == "broken") return FakeKeywordServer::ok(FakeKeywordServer::rss("\xe3\x82"));
        if (word == "ghost") return FakeKeywordServer::ok(FakeKeywordServer::rss("りんご"));
        return FakeKeywordServer::ok("");
    });
    Game game = smallGame(dir);
    game.endpoint = server.endpoint();

    struct Case {
        const char* word;
        const char* shown;
    } cases[] = {
        {"garbage", kNotFound}, {"huge", kLookupFailed}, {"stream", kLookupFailed}, {"error", kLookupFailed},
        {"nonsense", kLookupFailed}, {"split", kNotFound}, {"broken", kNotInitial},
    };
    std::string script = toFirstGame() + attempt("type しりとり");
    for (const auto& c : cases)
        script += "# " + std::string(c.word) + "\n" + attempt(std::string("type ") + c.word) + "expect-text " +
                  c.shown + "\ntap-text Close\nwait 0.3\n";
    script += attempt("type ghost") + "expect-text 2\n";

    const Outcome o = game.play(script);
    ASSERT_FALSE(o.timedOut) << "the game hung";
    EXPECT_EQ(0, o.status) << o.errors;
    EXPECT_EQ(std::size(cases) + 1, server.targets().size());
    EXPECT_EQ(static_cast<int>(std::size(cases)) + 1, o.countEvents("\"phase\":\"response\""));
}

// Nothing listens: each attempt fails at once with the lookup error, the
// wrong mark is shown and the word after it is judged as usual.
TEST(Faults, KeywordServiceRefuses) {
    TempDir dir("refused");
    Game game = smallGame(dir);  // the endpoint is a closed port
    const Outcome o = game.play(toFirstGame() + attempt("type しりとり") + attempt("type notaword") +
                                "expect-text " + kLookupFailed + "\ntap-text Close\nwait 0.3\n" +
                                attempt("type りんご") + "expect-text 2\n");
    ASSERT_FALSE(o.timedOut);
    EXPECT_EQ(0, o.status) << o.errors;
    EXPECT_TRUE(o.hasEvent("se_answer_wrong_0.mp3"));
}

// A service that accepts and never answers: the game keeps drawing frames
// with the busy indicator up, and the program still ends at once when the
// script does (the pending request does not hold it for the read timeout).
TEST(Faults, KeywordServiceStallsTheGameButNotTheProgram) {
    TempDir dir("stall");
    FakeKeywordServer server([](const std::string&) { return FakeKeywordServer::stall(); });
    Game game = smallGame(dir);
    game.endpoint = server.endpoint();
    game.limit = std::chrono::seconds(30);
    const Outcome o = game.play(toFirstGame() +
                                "tap-text Add a word\nwait 0.3\ntype notaword\ntap-text Add\n"
                                "wait-idle 0.5\nwait 2\n");
    ASSERT_FALSE(o.timedOut) << "the program waited for the stalled request";
    EXPECT_EQ(0, o.status) << o.errors;
    EXPECT_LT(o.seconds, 20.0);
    EXPECT_TRUE(o.hasEvent("\"phase\":\"request\""));
    EXPECT_FALSE(o.hasEvent("\"phase\":\"response\""));
}

// The read timeout the game relies on, shortened: a stalled answer fails,
// once, on the main thread, well before the connect timeout.
TEST(Faults, StalledAnswerFailsAfterTheReadTimeout) {
    testsupport::HeadlessEngine engine;
    FakeKeywordServer server([](const std::string&) { return FakeKeywordServer::stall(); });
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setConnectTimeout(60);
    client->setReadTimeout(1);

    int answers = 0;
    bool succeeded = true;
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    client->send({server.endpoint() + "keyword?word=x&mode=rss&ie=utf8", [&](const engine::HttpResponse& response) {
                      ++answers;
                      succeeded = response.completed;
                      error = response.error;
                  }});
    while (client->pendingCount() > 0 && std::chrono::steady_clock::now() - started < std::chrono::seconds(15)) {
        engine.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine.frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(1, answers);
    EXPECT_FALSE(succeeded);
    EXPECT_FALSE(error.empty());
    EXPECT_LT(seconds, 5.0);
}

// A broken working copy of the dictionary is replaced at the first lookup
// and the game goes on with it.
TEST(Faults, BrokenDictionaryCopyIsReplaced) {
    const std::string asset = readFile(assetsDir() + "/DB/dictionary_master.db");
    ASSERT_GT(asset.size(), 1u << 20);
    const std::string older = [] {
        TempDir tmp("older");
        const std::string path = (tmp / "old.db").string();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "create table word (name text, furigana text); create table db_version (version integer);"
                     "insert into db_version values (0);",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return readFile(path);
    }();
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"junk", randomBytes(100000, 2)},
        {"empty", ""},
        {"cut to its first pages", asset.substr(0, 64 * 1024)},
        {"cut in half", asset.substr(0, asset.size() / 2)},
        {"an older version", older},
    };
    for (const auto& c : cases) {
        TempDir dir("dictionary");
        Game game = smallGame(dir);
        fs::create_directories(game.dataDir);
        writeFile(game.dataDir / "dictionary_master.db", c.bytes);
        const Outcome o = game.play(toFirstGame() + attempt("type しりとり") + "expect-text 1\n");
        ASSERT_FALSE(o.timedOut) << c.what;
        EXPECT_EQ(0, o.status) << c.what << ": " << o.errors;
        EXPECT_TRUE(readFile(game.dataDir / "dictionary_master.db") == asset) << c.what << ": not replaced";
    }
}

namespace {

// A good settings file as a finished game leaves it.
void writeGoodSettings(const fs::path& dataDir) {
    testsupport::HeadlessEngine engine;
    engine::Files::getInstance()->setWritableFolder(dataDir.string());
    engine::Settings* settings = engine::Settings::getInstance();
    settings->setInt("USER_DEFAULT_CLEAR_COUNT", 5);
    settings->setBool("USER_DEFAULT_IS_MUSIC", true);
    settings->setString("USER_DEFAULT_SOMETHING_ELSE", std::string("a\0b\nc", 5));
    ASSERT_TRUE(settings->flush());
}

}  // namespace

// A settings file cut short or not ours reads as empty and is kept aside;
// the game plays, and its next flush writes a good file. Where nothing can
// be written (the writable folder is a file) only the flushes fail, and the
// old file stays as it was. A folder at the old temporary file's name is
// left alone: temporary files have names of their own.
TEST(Faults, BrokenOrUnwritableSettings) {
    enum Kind { Junk, Cut, SettingsIsFolder, DataDirIsFile, TemporaryIsFolder };
    struct Case {
        const char* what;
        Kind kind;
    } cases[] = {
        {"junk", Junk},
        {"cut short", Cut},
        {"settings.dat is a folder", SettingsIsFolder},
        {"writable folder is a file", DataDirIsFile},
        {"settings.dat.tmp is a folder", TemporaryIsFolder},
    };
    for (const auto& c : cases) {
        TempDir dir("settings");
        Game game = smallGame(dir);
        fs::create_directories(game.dataDir);
        const fs::path settings = game.dataDir / "settings.dat";
        switch (c.kind) {
            case Junk: writeFile(settings, randomBytes(3000, 3)); break;
            case Cut: {
                writeGoodSettings(game.dataDir);
                const std::string good = readFile(settings);
                writeFile(settings, good.substr(0, good.size() - 12));
                break;
            }
            case SettingsIsFolder: fs::create_directories(settings / "inside"); break;
            case DataDirIsFile:
                fs::remove_all(game.dataDir);
                writeFile(game.dataDir, "not a folder");
                break;
            case TemporaryIsFolder:
                writeGoodSettings(game.dataDir);
                fs::create_directories(game.dataDir / "settings.dat.tmp" / "inside");
                break;
        }
        const std::string before = c.kind == DataDirIsFile ? readFile(game.dataDir) : readFile(settings);

        const Outcome o = game.play(kBlindGame);
        ASSERT_FALSE(o.timedOut) << c.what;
        EXPECT_EQ(0, o.status) << c.what << ": " << o.errors;
        EXPECT_EQ(2, o.countEvents("\"scene\":\"TitleScene\"")) << c.what << ": did not get back to the title";
        EXPECT_TRUE(o.hasEvent("\"key\":\"USER_DEFAULT_CLEAR_COUNT\",\"value\":")) << c.what;

        switch (c.kind) {
            case Junk:
            case Cut:
            case SettingsIsFolder: {
                if (c.kind == SettingsIsFolder)
                    EXPECT_TRUE(fs::is_directory(game.dataDir / "settings.dat.broken" / "inside")) << c.what;
                else
                    EXPECT_EQ(before, readFile(game.dataDir / "settings.dat.broken")) << c.what << ": not kept aside";
                const std::string now = readFile(settings);
                EXPECT_EQ(0u, now.rfind("solochain-settings 1\n", 0)) << c.what;
                EXPECT_NE(std::string::npos, now.find("end ")) << c.what;
                break;
            }
            case DataDirIsFile: EXPECT_EQ(before, readFile(game.dataDir)) << c.what; break;
            case TemporaryIsFolder:
                EXPECT_NE(before, readFile(settings)) << c.what << ": not flushed";
                EXPECT_NE(std::string::npos, readFile(settings).find("end ")) << c.what;
                EXPECT_TRUE(fs::is_directory(game.dataDir / "settings.dat.tmp" / "inside")) << c.what;
                break;
        }
    }
}

// The game starts and plays with one asset missing: a plain image, the
// sprite sheet, a sound, the font, the strings file.
TEST(Faults, MissingAssetStillPlays) {
    const char* missing[] = {"Main/counter_bar.png", "System/texture_system.png", "SE/se_answer_right_0.mp3",
                             "Font/mgenplus-2m-medium.ttf", "Text/en.lproj/Localizable.strings"};
    const fs::path source = assetsDir();
    for (const char* file : missing) {
        TempDir dir("assets");
        // Links to every asset but one: cheap, and the originals stay untouched.
        const fs::path assets = dir / "assets";
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const fs::path relative = fs::relative(entry.path(), source);
            if (entry.is_directory())
                fs::create_directories(assets / relative);
            else if (relative != fs::path(file))
                fs::create_symlink(entry.path(), assets / relative);
        }
        Game game = smallGame(dir);
        game.assets = assets.string();
        const Outcome o = game.play(kBlindGame);
        ASSERT_FALSE(o.timedOut) << file;
        EXPECT_EQ(0, o.status) << file << ": " << o.errors;
        EXPECT_EQ(2, o.countEvents("\"scene\":\"TitleScene\"")) << file;
        EXPECT_EQ(1, o.countEvents("\"key\":\"USER_DEFAULT_CLEAR_COUNT\",\"value\":1")) << file;
    }
}

// The program ends while the splash's worker is still loading sounds (a
// script that ends at once; in a window, closing it at start-up): it exits
// cleanly every time, without the worker meeting a torn-down engine.
TEST(Faults, QuittingDuringTheSplashIsClean) {
    TempDir dir("quit");
    Game game = smallGame(dir);
    game.program = std::string(SOLOCHAIN_BINARY_DIR) + "/solochain";
    game.limit = std::chrono::seconds(20);
    for (int run = 0; run < 30; ++run) {
        fs::remove_all(game.dataDir);
        const Outcome o = game.play("# nothing to do\n");
        ASSERT_FALSE(o.timedOut) << "run " << run << " hung at exit";
        ASSERT_EQ(0, o.status) << "run " << run << ": " << o.errors;
    }
}
