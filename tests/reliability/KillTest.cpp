// The program killed at random moments of a game, again and again on the
// same writable folder: the settings file always holds the state of the last
// or the one-before-last flush (never a broken or an older file), and the
// game starts again every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "BuildSettings.h"
#include "Reliability.h"
#include "TestSupport.h"
#include "app/Encription.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"

using namespace reliability;

namespace {

const std::vector<std::string>& keys() {
    static const std::vector<std::string> k = {USER_DEFAULT_IS_MUSIC, USER_DEFAULT_IS_FIRST_GAME,
                                               USER_DEFAULT_CLEAR_COUNT, settings::kBestScoreKey};
    return k;
}

// What the game keeps, as text: "b:1", "i:7", "s:<bytes>", or "" when absent.
using State = std::map<std::string, std::string>;

State readSettingsFile(const fs::path& dataDir) {
    engine::Files files;
    files.setWritableFolder(dataDir.string());
    engine::Settings stored = testsupport::storedSettings(files);
    engine::Settings* s = &stored;
    State state;
    for (const auto& key : keys()) {
        if (!s->hasKey(key)) continue;
        // The types the game writes them with.
        if (key == USER_DEFAULT_CLEAR_COUNT)
            state[key] = "i:" + std::to_string(s->getInt(key));
        else if (key == settings::kBestScoreKey)
            state[key] = "s:" + s->getString(key);
        else
            state[key] = std::string("b:") + (s->getBool(key) ? "1" : "0");
    }
    return state;
}

// The value of a settings event line as the game kept it ("b:1", "i:7",
// "s:<bytes>"); none for a line without one or cut short by the kill.
std::optional<std::string> eventValue(const std::string& line) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || !e.contains("value")) return std::nullopt;
    const nlohmann::json& v = e["value"];
    if (v.is_boolean()) return std::string(v.get<bool>() ? "b:1" : "b:0");
    if (v.is_number_integer()) return "i:" + std::to_string(v.get<long>());
    if (!v.is_string()) return std::nullopt;
    // Bytes that were not UTF-8 are kept whole beside the text.
    if (e.contains("bytes_hex") && e["bytes_hex"].contains("value")) {
        const std::string hex = e["bytes_hex"]["value"].get<std::string>();
        std::string bytes;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return "s:" + bytes;
    }
    return "s:" + v.get<std::string>();
}

std::string keyOf(const std::string& line) {
    const std::string marker = "\"key\":\"";
    const size_t at = line.find(marker);
    if (at == std::string::npos) return {};
    const size_t end = line.find('"', at + marker.size());
    return end == std::string::npos ? "" : line.substr(at + marker.size(), end - at - marker.size());
}

// The states the file may hold after a run logged `events`, starting from
// `start`: the state at the last logged flush and at the one before it (a
// flush is logged before it writes).
std::vector<State> allowedAfter(const State& start, const std::vector<std::string>& events) {
    std::vector<State> flushed = {start};
    State now = start;
    for (const auto& line : events) {
        if (line.find("\"type\":\"settings\"") == std::string::npos || line.back() != '}') continue;
        if (line.find("\"op\":\"flush\"") != std::string::npos) {
            flushed.push_back(now);
        } else if (line.find("\"op\":\"set\"") != std::string::npos) {
            const std::string key = keyOf(line);
            if (auto v = eventValue(line)) now[key] = *v;
        }
    }
    std::vector<State> allowed = {flushed.back()};
    if (flushed.size() > 1) allowed.push_back(flushed[flushed.size() - 2]);
    return allowed;
}

std::string describe(const State& s) {
    std::string out;
    for (const auto& [k, v] : s) {
        std::string shown = v;
        if (k == settings::kBestScoreKey && v.size() > 2)
            shown = "best " + Encription::xorEncode(k, v.substr(2));
        out += k + "=" + shown + " ";
    }
    return out;
}

// Two games from the title: sound off and on (two flushes), then one and
// two words, give up, the result (clear count and best score), back.
std::string gamesScript() {
    std::string s;
    const char* words[] = {"しりとり", "りんご"};
    for (int game = 1; game <= 2; ++game) {
        s += "wait 2.8\n"
             "tap 68 113\nwait 0.05\n"  // the sound button, on or off
             "tap 68 113\nwait 0.05\n"
             "tap-image btn_start.png\nwait 0.5\n";
        for (int w = 0; w < game; ++w)
            s += "tap-text Add a word\nwait 0.3\ntype " + std::string(words[w]) + "\ntap-text Add\nwait 0.3\n";
        s += "tap-image btn_game_finish.png\nwait 2\n"
             "tap-text Back to title\nwait 3.2\n";
    }
    return s;
}

bool isFlush(const std::string& line) { return line.find("\"op\":\"flush\"") != std::string::npos; }

int countFlushes(const std::vector<std::string>& events) {
    return static_cast<int>(std::count_if(events.begin(), events.end(), isFlush));
}

// Follows the event log of the running game pid until it has logged count
// flushes. False when the game ended before that (its wait status in
// status); true also past a minute, so that a hang is killed and checked.
bool awaitFlushes(pid_t pid, const fs::path& log, int count, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int fd = -1, seen = 0;
    std::string pending;
    char buffer[65536];
    while (seen < count && std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (fd >= 0) ::close(fd);
            return false;
        }
        if (fd < 0) fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            seen += isFlush(pending.substr(0, end));
        if (seen < count) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (fd >= 0) ::close(fd);
    return true;
}

int runsWanted() {
    if (const char* env = std::getenv("SOLOCHAIN_KILL_RUNS")) return std::max(1, std::atoi(env));
    return 200;
}

}  // namespace

TEST(Kill, SettingsSurviveKillsAtRandomMoments) {
    testsupport::HeadlessEngine engine;  // for the settings reader
    TempDir dir("kill");
    Game game;
    game.dataDir = dir / "data";
    game.outDir = dir / "out";
    game.size = "80x142";  // drawing is most of a frame's cost; the game is the same
    const std::string script = gamesScript();

    // One whole first game (the rules dialog) so that every later run starts
    // at the title; it also tells how long an uncut run takes.
    Outcome first = game.play(toFirstGame() + attempt("type しりとり") +
                              "tap-image btn_game_finish.png\nwait 2\ntap-text Back to title\nwait 3.2\n");
    ASSERT_EQ(0, first.status) << first.errors;
    const Outcome whole = game.play(script);
    ASSERT_EQ(0, whole.status) << whole.errors;
    const State afterWhole = readSettingsFile(game.dataDir);
    ASSERT_EQ("i:3", afterWhole.at(USER_DEFAULT_CLEAR_COUNT)) << describe(afterWhole);
    ASSERT_EQ("2", Encription::xorEncode(settings::kBestScoreKey, afterWhole.at(settings::kBestScoreKey).substr(2)));

    // A second whole run takes the count past the fifth finished game, whose
    // review prompt the script does not close (a run cut after one game would
    // otherwise meet it in the middle of the next).
    const Outcome again = game.play(script);
    ASSERT_EQ(0, again.status) << again.errors;
    // Each kill lands a random moment after a randomly chosen flush has been
    // logged (the first ones before any), so kills meet flushes however fast
    // or loaded the machine: where they land is set by the game's own log,
    // not by how long a run happens to take.
    const int flushesPerRun = countFlushes(whole.events);
    ASSERT_GT(flushesPerRun, 2);
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> afterFlush(0, flushesPerRun);
    std::uniform_int_distribution<int> delayUs(0, 10000);
    const int runs = runsWanted();
    int cutShort = 0, flushesSeen = 0;
    State state = readSettingsFile(game.dataDir);
    for (int run = 0; run < runs; ++run) {
        const fs::path log = game.outDir / "events.jsonl";
        fs::remove(log);
        fs::create_directories(game.outDir);
        const fs::path scriptFile = game.outDir / "script.txt";
        writeFile(scriptFile, script);
        const pid_t pid = spawn(game.args(scriptFile), (game.outDir / "stderr.txt").string());
        ASSERT_GT(pid, 0);
        int status = 0;
        bool running = awaitFlushes(pid, log, afterFlush(random), status);
        if (running) {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        const bool cut = running && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (cut) ++cutShort;
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "run " << run << ": "
                                                                       << readFile(game.outDir / "stderr.txt");

        std::vector<std::string> events;
        std::istringstream lines(readFile(game.outDir / "events.jsonl"));
        for (std::string line; std::getline(lines, line);) events.push_back(line);
        const std::vector<State> allowed = allowedAfter(state, events);
        flushesSeen += countFlushes(events);

        ASSERT_FALSE(fs::exists(game.dataDir / "settings.dat.broken")) << "run " << run << " left a broken file";
        const State found = readSettingsFile(game.dataDir);
        bool ok = false;
        for (const auto& a : allowed) ok = ok || a == found;
        ASSERT_TRUE(ok) << "run " << run << ": the file holds " << describe(found) << "\nexpected "
                        << describe(allowed.front()) << (allowed.size() > 1 ? "\nor " + describe(allowed.back()) : "");
        state = found;
    }
    std::printf("%d runs: %d killed, %d flushes logged before the kills (%d in a whole run)\n", runs, cutShort,
                flushesSeen, flushesPerRun);
    // Most runs were cut short, and they were cut at moments with flushes in them.
    EXPECT_GT(cutShort, runs / 2);
    EXPECT_GT(flushesSeen, runs);

    // And the game still plays a whole run on what is left.
    const Outcome last = game.play(script);
    EXPECT_EQ(0, last.status) << last.errors;
    const State end = readSettingsFile(game.dataDir);
    EXPECT_EQ("i:" + std::to_string(std::stoi(state.at(USER_DEFAULT_CLEAR_COUNT).substr(2)) + 2),
              end.at(USER_DEFAULT_CLEAR_COUNT));
    EXPECT_EQ("2", Encription::xorEncode(settings::kBestScoreKey, end.at(settings::kBestScoreKey).substr(2)));
}
