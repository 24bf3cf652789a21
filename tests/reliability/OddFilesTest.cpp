// Things other than regular files planted at the names the game reads and
// writes in its folder: a FIFO, a link to a file outside, a dangling link, a
// folder, a socket. The game starts, plays, shares and quits as usual; it
// never waits on a FIFO and never reads, writes or creates anything through
// a link.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "Reliability.h"

using namespace reliability;

namespace {

enum class Kind { Fifo, LinkToFile, DanglingLink, Folder, Socket };

const struct {
    Kind kind;
    const char* what;
} kKinds[] = {
    {Kind::Fifo, "FIFO"},          {Kind::LinkToFile, "link to an outside file"},
    {Kind::DanglingLink, "dangling link"}, {Kind::Folder, "folder"},
    {Kind::Socket, "socket"},
};

// Every name the game (and the libraries it drives) opens in its folder,
// temporary and lock files included.
const char* const kNames[] = {
    "settings.dat",           "settings.dat.tmp",        "settings.dat.lock",
    "dictionary_master.db",   "dictionary_master.db.tmp", "dictionary_master.db.lock",
    "dictionary_master.db-journal",
    "cookies.txt",            "analytics.jsonl",         "solochain2_score.jpg",    "share",
    "leaderboard.db",         "leaderboard.db-journal",
};

// From launch to the title and back out: a dictionary word, a word looked
// up online (whose answer sets a cookie), giving up, sharing, the title.
std::string oddFilesScript() {
    return toFirstGame() + attempt("type しりとり") + "expect-text 1\n" + attempt("type ghost") +
           "expect-text 2\n"
           "tap-image btn_game_finish.png\n"
           "wait 2\n"
           "tap-image btn_twitter.png\n"
           "wait 0.5\n"
           "tap-text Back to title\n"
           "wait 4\n";
}

class Planted {
public:
    Planted(const fs::path& dataDir, const fs::path& outsideDir) : m_data(dataDir), m_outside(outsideDir) {}
    ~Planted() {
        for (int fd : m_sockets) ::close(fd);
    }

    // What a link at name points at, outside the game's folder.
    fs::path target(const std::string& name) const { return m_outside / ("target-" + name); }
    fs::path nowhere(const std::string& name) const { return m_outside / ("missing-" + name); }
    std::string contents(const std::string& name) const { return "outside file for " + name + "\n"; }

    bool plant(Kind kind, const std::string& name) {
        const fs::path at = m_data / name;
        switch (kind) {
            case Kind::Fifo: return ::mkfifo(at.c_str(), 0644) == 0;
            case Kind::LinkToFile:
                writeFile(target(name), contents(name));
                fs::create_symlink(target(name), at);
                return true;
            case Kind::DanglingLink: fs::create_symlink(nowhere(name), at); return true;
            case Kind::Folder: return fs::create_directories(at / "inside");
            case Kind::Socket: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_un a{};
                a.sun_family = AF_UNIX;
                if (fd < 0 || at.string().size() >= sizeof a.sun_path) return false;
                std::strcpy(a.sun_path, at.c_str());
                m_sockets.push_back(fd);
                return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0;
            }
        }
        return false;
    }

private:
    fs::path m_data;
    fs::path m_outside;
    std::vector<int> m_sockets;
};

std::string cookieAnswer(const std::string& target) {
    const std::string word = FakeKeywordServer::wordOf(target);
    const std::string body = FakeKeywordServer::rss(word == "ghost" ? "りんご" : "");
    return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nSet-Cookie: visit=1; Path=/; Max-Age=86400\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

// One game for each kind, with that kind planted at every name at once;
// the five games run side by side.
TEST(OddFiles, EveryNameTakesEveryKindOfFile) {
    FakeKeywordServer server(cookieAnswer);
    struct Run {
        Kind kind;
        const char* what;
        std::unique_ptr<TempDir> dir;
        std::unique_ptr<Planted> planted;
        Game game;
        Outcome outcome;
    };
    std::vector<Run> runs;
    for (const auto& k : kKinds) {
        Run run{k.kind, k.what, std::make_unique<TempDir>("kinds"), nullptr, {}, {}};
        run.game.dataDir = *run.dir / "data";
        run.game.outDir = *run.dir / "out";
        run.game.endpoint = server.endpoint();
        run.game.limit = std::chrono::seconds(45);
        run.game.size = "160x284";
        fs::create_directories(run.game.dataDir);
        fs::create_directories(*run.dir / "outside");
        run.planted = std::make_unique<Planted>(run.game.dataDir, *run.dir / "outside");
        for (const char* name : kNames) ASSERT_TRUE(run.planted->plant(k.kind, name)) << k.what << " at " << name;
        runs.push_back(std::move(run));
    }
    const std::string script = oddFilesScript();
    std::vector<std::thread> threads;
    for (Run& run : runs) threads.emplace_back([&run, &script] { run.outcome = run.game.play(script); });
    for (auto& t : threads) t.join();

    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const Outcome& o = run.outcome;
        EXPECT_FALSE(o.timedOut) << "the game hung";
        EXPECT_EQ(0, o.status) << o.errors;
        EXPECT_TRUE(o.hasEvent("\"type\":\"capture\"")) << "never got to sharing";
        EXPECT_EQ(2, o.countEvents("\"scene\":\"TitleScene\"")) << "did not get back to the title";
        for (const char* name : kNames) {
            if (run.kind == Kind::LinkToFile) {
                EXPECT_TRUE(run.planted->contents(name) == readFile(run.planted->target(name))) << name << " written through";
            }
            EXPECT_FALSE(fs::exists(fs::symlink_status(run.planted->nowhere(name)))) << name << " created through a link";
        }
        // The outside folder holds only what the test put there.
        size_t outsideFiles = 0;
        for (const auto& e : fs::directory_iterator(*run.dir / "outside")) {
            (void)e;
            ++outsideFiles;
        }
        EXPECT_EQ(run.kind == Kind::LinkToFile ? std::size(kNames) : 0u, outsideFiles);
    }
}
