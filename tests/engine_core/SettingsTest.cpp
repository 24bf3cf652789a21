#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary);
    out << data;
}

class SettingsTest : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<std::string> events;
    std::unique_ptr<EngineContext> context;
    std::unique_ptr<Settings> store;

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("solochain-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        context = std::make_unique<EngineContext>(GameApplication::engineConfig());
        Files::getInstance()->setWritableFolder(dir.string());
        reload();
        EventLog::setSink([this](const std::string& type, const EventLog::Fields& f, double t) {
            events.push_back(EventLog::toJsonLine(type, f, t));
        });
    }
    void TearDown() override {
        store.reset();
        context.reset();
        fs::remove_all(dir);
    }
    Settings* settings() { return store.get(); }
    // Forget memory and read the file again, as a restart would.
    void reload() { store = std::make_unique<Settings>(testsupport::storedSettings()); }
};

TEST_F(SettingsTest, OddBytesRoundTripThroughTheFile) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"plain", "hello"},
        {"empty", ""},
        {"nul", std::string("a\0b", 3)},
        {"lines", "one\ntwo\r\nend 0\n"},
        {"spaces", "  lead and trail  "},
        {"high bytes", "\xff\xfe\x80 \xe3\x81\x97"},
        {std::string("key\nwith\0odd", 12), "value"},
        {"", "empty key"},
    };
    for (const auto& e : entries) settings()->setString(e.first, e.second);
    settings()->setBool("on", true);
    settings()->setBool("off", false);
    settings()->setInt("negative", -2147483647 - 1);
    settings()->setInt("positive", 2147483647);
    ASSERT_TRUE(settings()->flush());

    reload();
    for (const auto& e : entries) EXPECT_EQ(settings()->getString(e.first, "missing"), e.second) << e.first;
    EXPECT_TRUE(settings()->getBool("on", false));
    EXPECT_FALSE(settings()->getBool("off", true));
    EXPECT_EQ(settings()->getInt("negative"), -2147483647 - 1);
    EXPECT_EQ(settings()->getInt("positive"), 2147483647);
    EXPECT_EQ(settings()->getInt("absent", 7), 7);
    EXPECT_FALSE(settings()->hasKey("absent"));
    EXPECT_FALSE(fs::exists(dir / "settings.dat.tmp"));
}

TEST_F(SettingsTest, SetsAndFlushesAreRecorded) {
    settings()->setString("USER_DEFAULT_NAME", "\xe3\x81\x97");
    settings()->setInt("USER_DEFAULT_COUNT", 3);
    settings()->setBool("USER_DEFAULT_IS_MUSIC", false);
    settings()->flush();
    EXPECT_EQ(events, (std::vector<std::string>{
                          R"({"t":0,"type":"settings","op":"set","key":"USER_DEFAULT_NAME","value":"し"})",
                          R"({"t":0,"type":"settings","op":"set","key":"USER_DEFAULT_COUNT","value":3})",
                          R"({"t":0,"type":"settings","op":"set","key":"USER_DEFAULT_IS_MUSIC","value":false})",
                          R"({"t":0,"type":"settings","op":"flush"})",
                      }));
}

TEST_F(SettingsTest, UnreadableFileReadsEmptyAndIsKeptAsideByTheNextFlush) {
    // Ours, but cut short; then plain garbage.
    settings()->setInt("a", 1);
    settings()->setInt("b", 2);
    ASSERT_TRUE(settings()->flush());
    const std::string whole = readFile(dir / "settings.dat");
    const std::vector<std::string> broken = {whole.substr(0, whole.size() - 4), std::string("\x00garbage\n", 9)};
    for (const std::string& content : broken) {
        writeFile(dir / "settings.dat", content);
        fs::remove(dir / "settings.dat.broken");
        reload();
        EXPECT_FALSE(settings()->hasKey("a"));
        EXPECT_EQ(settings()->getInt("b", -1), -1);
        settings()->setInt("c", 3);
        EXPECT_EQ(readFile(dir / "settings.dat"), content) << "not overwritten before a flush";

        ASSERT_TRUE(settings()->flush());
        EXPECT_EQ(readFile(dir / "settings.dat.broken"), content);
        reload();
        EXPECT_EQ(settings()->getInt("c"), 3);
        EXPECT_FALSE(settings()->hasKey("a"));
    }
}

// Another process on the same file, between this one's read and its flush.
void inOtherProcess(const std::function<void(Settings*)>& change) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EventLog::setSink(nullptr);
        // A process of its own: its store reads the file afresh.
        Settings other = testsupport::storedSettings();
        change(&other);
        ::_exit(other.flush() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Two processes that read the same file and flush one after the other:
// neither loses what only the other changed; a key both changed follows
// its merge rule, or the later flush.
TEST_F(SettingsTest, FlushesOfTwoProcessesMerge) {
    // Set again by every run, as the game sets its rules at start.
    const Settings::MergeRule sum = [](const std::string& base, const std::string& mine, const std::string& theirs) {
        return std::to_string(std::stoi(theirs) + std::stoi(mine) - std::stoi(base.empty() ? "0" : base));
    };
    settings()->setMergeRule("count", sum);
    settings()->setInt("count", 10);
    settings()->setString("name", "first");
    ASSERT_TRUE(settings()->flush());

    settings()->getInt("count");  // this process has read the file
    inOtherProcess([](Settings* other) {
        other->setInt("count", 12);
        other->setString("name", "theirs");
        other->setBool("theirs only", true);
    });
    settings()->setInt("count", 11);
    settings()->setString("name", "mine");
    settings()->setInt("mine only", 5);
    ASSERT_TRUE(settings()->flush());

    for (bool fromFile : {false, true}) {
        if (fromFile) {
            reload();
            settings()->setMergeRule("count", sum);
        }
        EXPECT_EQ(13, settings()->getInt("count")) << "10 + 2 + 1";
        EXPECT_EQ("mine", settings()->getString("name")) << "the later flush wins";
        EXPECT_TRUE(settings()->getBool("theirs only"));
        EXPECT_EQ(5, settings()->getInt("mine only"));
    }

    // refresh takes in the other's flush without writing; a later flush of
    // this process's own change merges again.
    inOtherProcess([](Settings* other) { other->setInt("count", 20); });
    const std::string before = readFile(dir / "settings.dat");
    settings()->setInt("count", 14);
    settings()->refresh();
    EXPECT_EQ(21, settings()->getInt("count")) << "13 + 7 + 1";
    EXPECT_EQ(before, readFile(dir / "settings.dat"));
    ASSERT_TRUE(settings()->flush());
    reload();
    EXPECT_EQ(21, settings()->getInt("count"));

    // A rule's answer the key's type cannot hold keeps this process's value
    // rather than break the file.
    settings()->setMergeRule("count", [](const std::string&, const std::string&, const std::string&) { return "many"; });
    settings()->setInt("count", 30);
    ASSERT_TRUE(settings()->flush());
    reload();
    EXPECT_EQ(30, settings()->getInt("count"));
}

// Only what is broken when a flush looks is moved aside, and a folder at the
// name it goes to does not stop every flush from then on.
TEST_F(SettingsTest, WhatIsMovedAsideIsWhatIsBrokenNow) {
    const fs::path file = dir / "settings.dat", aside = dir / "settings.dat.broken";
    writeFile(file, "junk\n");
    fs::create_directories(aside / "inside");
    reload();
    settings()->setInt("a", 1);
    ASSERT_TRUE(settings()->flush());
    EXPECT_EQ("junk\n", readFile(dir / "settings.dat.broken-2"));
    EXPECT_TRUE(fs::is_directory(aside / "inside"));
    reload();
    EXPECT_EQ(1, settings()->getInt("a"));

    // Both find the file broken; the other flushes first and writes it good.
    fs::remove_all(aside);
    writeFile(file, "junk again\n");
    reload();
    EXPECT_FALSE(settings()->hasKey("a"));
    inOtherProcess([](Settings* other) { other->setInt("theirs", 7); });
    ASSERT_EQ("junk again\n", readFile(aside));
    settings()->setInt("mine", 5);
    ASSERT_TRUE(settings()->flush());
    EXPECT_EQ("junk again\n", readFile(aside)) << "the other's good file was taken for broken";
    reload();
    EXPECT_EQ(7, settings()->getInt("theirs"));
    EXPECT_EQ(5, settings()->getInt("mine"));
}

// Something else than a regular file at the file's name reads as a broken
// file without waiting on it and is moved aside, never written through.
TEST_F(SettingsTest, OddThingsAtTheFileNameAreMovedAsideNotFollowed) {
    const fs::path outside = dir / "outside.txt";
    writeFile(outside, "outside");
    const fs::path file = dir / "settings.dat";
    for (int kind = 0; kind < 3; ++kind) {
        fs::remove_all(file);
        fs::remove_all(dir / "settings.dat.broken");
        if (kind == 0) {
            ASSERT_EQ(0, ::mkfifo(file.c_str(), 0644));
        }
        if (kind == 1) fs::create_symlink(outside, file);
        if (kind == 2) fs::create_symlink(dir / "nowhere", file);
        reload();
        EXPECT_FALSE(settings()->hasKey("a")) << kind;
        settings()->setInt("a", kind);
        ASSERT_TRUE(settings()->flush()) << kind;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << kind;
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dir / "settings.dat.broken"))) << kind;
        EXPECT_EQ("outside", readFile(outside));
        EXPECT_FALSE(fs::exists(dir / "nowhere"));
    }
}

TEST_F(SettingsTest, FlushKilledAtAnyMomentLeavesTheOldOrTheNewFile) {
    // Two complete states; the second is large so that a kill often lands
    // in the middle of writing it.
    const std::string big(256 * 1024, 'x');
    auto apply = [&](bool second) {
        settings()->setInt("state", second ? 2 : 1);
        settings()->setString("payload", second ? big : "small");
        settings()->setBool("second", second);
    };
    apply(false);
    ASSERT_TRUE(settings()->flush());
    EventLog::setSink(nullptr);

    std::mt19937 random(12345);
    int sawFirst = 0, sawSecond = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (bool second = true;; second = !second) {
                apply(second);
                settings()->flush();
            }
        }
        ::usleep(std::uniform_int_distribution<int>(200, 15000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        reload();
        const int state = settings()->getInt("state", 0);
        ASSERT_TRUE(state == 1 || state == 2) << "round " << round << ": the file did not read back";
        EXPECT_EQ(settings()->getString("payload"), state == 2 ? big : "small") << "round " << round;
        EXPECT_EQ(settings()->getBool("second"), state == 2) << "round " << round;
        ASSERT_FALSE(fs::exists(dir / "settings.dat.broken"));
        (state == 1 ? sawFirst : sawSecond)++;
    }
    // The temporary files of killed flushes go with the next flush.
    ASSERT_TRUE(settings()->flush());
    for (const auto& entry : fs::directory_iterator(dir)) {
        EXPECT_TRUE(entry.path().filename() == "settings.dat" || entry.path().filename() == "settings.dat.lock")
            << entry.path();
    }
    RecordProperty("old", sawFirst);
    RecordProperty("new", sawSecond);
}

// Two games counting on one file, one of them killed again and again at
// random moments: every count a flush reported done is in the file, and the
// file always reads back whole.
TEST_F(SettingsTest, TwoProcessesCountingWhileOneIsKilledLoseNoCount) {
    const Settings::MergeRule sum = [](const std::string& base, const std::string& mine, const std::string& theirs) {
        return std::to_string(std::stoi(theirs.empty() ? "0" : theirs) + std::stoi(mine) -
                              std::stoi(base.empty() ? "0" : base));
    };
    settings()->setInt("count", 0);
    ASSERT_TRUE(settings()->flush());
    // Counts up rounds times (for ever when 0), a flush each, and writes a
    // byte to done after each flush that succeeded. It pauses between
    // flushes, as a game does, so that the other gets the lock too.
    auto counter = [&](int rounds, int done) {
        EventLog::setSink(nullptr);
        Settings own = testsupport::storedSettings();
        own.setMergeRule("count", sum);
        for (int i = 0; rounds == 0 || i < rounds; ++i) {
            own.setInt("count", own.getInt("count") + 1);
            if (!own.flush() || ::write(done, "x", 1) != 1) ::_exit(1);
            ::usleep(1000);
        }
        ::_exit(0);
    };
    auto drain = [](int fd) {
        char buffer[4096];
        size_t n = 0;
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) n += static_cast<size_t>(got);
        return n;
    };
    int steady[2], killed[2];
    ASSERT_EQ(0, ::pipe(steady));
    ASSERT_EQ(0, ::pipe(killed));
    ASSERT_EQ(0, ::fcntl(killed[0], F_SETFL, O_NONBLOCK));
    const int rounds = 100;
    const pid_t steadyCounter = ::fork();
    ASSERT_GE(steadyCounter, 0);
    if (steadyCounter == 0) counter(rounds, steady[1]);
    ::close(steady[1]);

    std::mt19937 random(777);
    size_t reported = 0;
    int kills = 0, status = 0;
    while (::waitpid(steadyCounter, &status, WNOHANG) == 0) {
        const pid_t victim = ::fork();
        ASSERT_GE(victim, 0);
        if (victim == 0) counter(0, killed[1]);
        ::usleep(std::uniform_int_distribution<int>(500, 20000)(random));
        ::kill(victim, SIGKILL);
        ::waitpid(victim, nullptr, 0);
        ++kills;
        reported += drain(killed[0]);
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a flush of the steady counter failed";
    EXPECT_EQ(static_cast<size_t>(rounds), drain(steady[0]));
    for (int fd : {steady[0], killed[0], killed[1]}) ::close(fd);

    reload();
    const long count = settings()->getInt("count", -1);
    EXPECT_GE(count, static_cast<long>(rounds + reported)) << "a count that was flushed is lost";
    // A kill between the rename and the report adds one nobody reported.
    EXPECT_LE(count, static_cast<long>(rounds + reported) + kills);
    EXPECT_GT(reported, 0u) << "the killed counter never got to flush";
    EXPECT_FALSE(fs::exists(dir / "settings.dat.broken"));
    RecordProperty("kills", kills);
    RecordProperty("killedCounterFlushes", static_cast<int>(reported));
}

}  // namespace
