// The keyword service as an HTTP server under clients that are slow,
// hostile, pipelining or many: it keeps answering everyone else, refuses
// what it will not take with the right status, and stops without losing an
// answer.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RawClient.h"
#include "ServiceProcess.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kTokyo = "%E6%9D%B1%E4%BA%AC";           // 東京
const std::string kApple = "%E6%9E%97%E6%AA%8E";           // 林檎
const std::string kUnknown = "%E3%81%AA%E3%81%84%E3%81%93%E3%81%A8%E3%81%B0"; // ないことば

std::string readingOf(const std::string& body) {
    const size_t start = body.find("<hatena:furigana>");
    if (start == std::string::npos) return {};
    const size_t end = body.find("</hatena:furigana>", start);
    return body.substr(start + 17, end - start - 17);
}

long residentKiB(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double msSince(RawClient::Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(RawClient::Clock::now() - start).count();
}

// Every connection of these tests needs a descriptor.
bool raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur >= wanted) return true;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
    return limit.rlim_cur >= wanted;
}

class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("solochain-http-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        m_service.stop();
        fs::remove_all(m_dir);
    }

    void start(std::vector<std::string> args = {}) {
        std::string error;
        ASSERT_TRUE(m_service.start(logPath(), error, std::move(args))) << error;
    }
    std::string logPath() const { return (m_dir / "service.log").string(); }
    int port() const { return m_service.port(); }

    // One lookup of 東京 on a connection of its own, as a fresh client
    // makes it: how long it took, or a negative time when it failed.
    double timedLookup() {
        const auto start = RawClient::Clock::now();
        RawClient c;
        if (!c.connect(port()) || !c.send(lookupRequest(kTokyo))) return -1;
        const RawAnswer a = c.read(3000);
        if (a.status != 200 || readingOf(a.body) != "とうきょう") return -1;
        return msSince(start);
    }

    // Whether some round of `rounds` x 20 lookups all answered within
    // `limitMs` (a busy test machine may stall a single round).
    bool lookupsAnswerWithin(double limitMs, int rounds, double& worst) {
        worst = 0;
        for (int r = 0; r < rounds; ++r) {
            double roundWorst = 0;
            for (int i = 0; i < 20; ++i) {
                const double ms = timedLookup();
                roundWorst = std::max(roundWorst, ms < 0 ? 1e9 : ms);
            }
            worst = r == 0 ? roundWorst : std::min(worst, roundWorst);
            if (roundWorst < limitMs) return true;
        }
        return false;
    }

    fs::path m_dir;
    ServiceProcess m_service;
};

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
    start();
    struct Expected {
        std::string request;
        int status;
        std::string reading;
        bool head = false;
    };
    std::vector<Expected> expected;
    for (int i = 0; i < 12; ++i) {
        expected.push_back({lookupRequest(kTokyo), 200, "とうきょう"});
        expected.push_back({lookupRequest(kUnknown), 200, ""});
        expected.push_back({"GET /nothing-here HTTP/1.1\r\nHost: x\r\n\r\n", 404, ""});
        expected.push_back({"HEAD /keyword?word=" + kApple + "&mode=rss&ie=utf8 HTTP/1.1\r\n\r\n", 200, "", true});
        expected.push_back({lookupRequest(kApple), 200, "りんご"});
    }
    std::string all;
    for (const auto& e : expected) all += e.request;

    // All in one write, then the same bytes in pieces that cut requests anywhere.
    for (size_t piece : {all.size(), size_t{7}}) {
        SCOPED_TRACE(piece);
        RawClient c;
        ASSERT_TRUE(c.connect(port()));
        for (size_t at = 0; at < all.size(); at += piece) ASSERT_TRUE(c.send(all.substr(at, piece)));
        for (size_t i = 0; i < expected.size(); ++i) {
            const RawAnswer a = c.read(3000, expected[i].head);
            ASSERT_EQ(a.status, expected[i].status) << "answer " << i << ": " << a.head;
            EXPECT_EQ(readingOf(a.body), expected[i].reading) << "answer " << i;
            if (expected[i].head) {
                EXPECT_EQ(a.body, "");
            }
        }
        // "Connection: close" is honoured after the answer.
        ASSERT_TRUE(c.send(lookupRequest(kTokyo, "Connection: close\r\n")));
        const RawAnswer last = c.read(3000);
        EXPECT_EQ(last.status, 200);
        EXPECT_TRUE(last.closes());
        EXPECT_TRUE(c.closedWithin(2000));
    }
}

// Whether a connection stays open after an answer, and what the answer says
// of it, follow the client's version and its Connection header: an HTTP/1.0
// client keeps a connection only when told so.
TEST_F(HttpServerTest, ConnectionsStayOpenAsTheClientAsks) {
    start();
    struct Case {
        const char* version;
        std::string headers;
        std::string says; // the answer's Connection header
        bool staysOpen;
    };
    const Case cases[] = {
        {"HTTP/1.1", "", "", true},
        {"HTTP/1.1", "Connection: close\r\n", "close", false},
        {"HTTP/1.1", "Connection: keep-alive, close\r\n", "close", false},
        {"HTTP/1.0", "", "close", false},
        {"HTTP/1.0", "Connection: keep-alive\r\n", "keep-alive", true},
        {"HTTP/1.0", "Connection: TE, Keep-Alive\r\n", "keep-alive", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.headers);
        const std::string request =
            "GET /keyword?word=" + kTokyo + "&mode=rss&ie=utf8 " + c.version + "\r\nHost: x\r\n" + c.headers + "\r\n";
        RawClient client;
        ASSERT_TRUE(client.connect(port()) && client.send(request));
        for (int round = 0; round < (c.staysOpen ? 2 : 1); ++round) {
            if (round > 0) {
                ASSERT_TRUE(client.send(request));
            }
            const RawAnswer a = client.read(3000);
            ASSERT_EQ(a.status, 200) << "answer " << round;
            EXPECT_EQ(readingOf(a.body), "とうきょう");
            EXPECT_EQ(a.header("Connection"), c.says) << a.head;
        }
        if (!c.staysOpen) {
            EXPECT_TRUE(client.closedWithin(2000));
        }
    }
}

TEST_F(HttpServerTest, RefusesWhatItWillNotTakeAndGoesOnServing) {
    start();
    struct Case {
        const char* name;
        std::string bytes;
        int status;
        bool closes;
    };
    std::string manyHeaders = "GET /keyword?word=a&mode=rss&ie=utf8 HTTP/1.1\r\n";
    for (int i = 0; i < 101; ++i) manyHeaders += "X-Line-" + std::to_string(i) + ": v\r\n";
    std::string ranges = "bytes=0-0";
    for (int i = 1; i < 2650; ++i) ranges += ",0-0";
    const std::vector<Case> cases = {
        {"long request line", "GET /keyword?word=" + std::string(9000, 'a') + "&mode=rss&ie=utf8 HTTP/1.1\r\n\r\n", 414,
         true},
        {"long request line, unfinished", "GET /" + std::string(9000, 'a'), 414, true},
        {"too many header lines", manyHeaders + "\r\n", 431, true},
        {"one huge header", "GET / HTTP/1.1\r\nX-Big: " + std::string(17000, 'b') + "\r\n\r\n", 431, true},
        {"not HTTP", "HELLO THERE\r\n\r\n", 400, true},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", 400, true},
        {"space before colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400, true},
        {"NUL in a header", std::string("GET / HTTP/1.1\r\nX-A: a\0b\r\n\r\n", 29), 400, true},
        {"folded header", "GET / HTTP/1.1\r\nX-A: a\r\n b\r\n\r\n", 400, true},
        {"HTTP/2 request line", "GET / HTTP/2.0\r\n\r\n", 505, true},
        {"control byte in target", "GET /\x01 HTTP/1.1\r\n\r\n", 400, true},
        {"POST announcing 512 MiB", "POST /keyword HTTP/1.1\r\nContent-Length: 536870912\r\n\r\n", 405, true},
        {"PUT chunked", "PUT /keyword HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 405, true},
        {"DELETE without body", "DELETE /keyword HTTP/1.1\r\n\r\n", 405, false},
        {"GET with a body", lookupRequest(kTokyo, "Content-Length: 5\r\n") + "hello", 400, true},
        {"GET chunked", lookupRequest(kTokyo, "Transfer-Encoding: chunked\r\n") + "0\r\n\r\n", 400, true},
        {"two lengths", "GET / HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 1\r\n\r\n", 400, true},
        {"bad length", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400, true},
        {"Range with 2,650 parts is ignored", lookupRequest(kTokyo, "Range: " + ranges + "\r\n"), 200, false},
    };
    RawClient plain;
    ASSERT_TRUE(plain.connect(port()) && plain.send(lookupRequest(kTokyo)));
    const std::string plainBody = plain.read().body;
    ASSERT_FALSE(plainBody.empty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client;
        ASSERT_TRUE(client.connect(port()));
        client.send(c.bytes); // may fail half-way once the server has refused
        const RawAnswer a = client.read(3000, false);
        EXPECT_EQ(a.status, c.status) << a.head;
        EXPECT_EQ(a.closes(), c.closes) << a.head;
        if (c.status == 405) {
            EXPECT_EQ(a.header("Allow"), "GET, HEAD");
        }
        if (c.status == 200) {
            EXPECT_EQ(a.body, plainBody);
        }
        if (c.closes) {
            EXPECT_TRUE(client.closedWithin(3000));
        }
        EXPECT_GT(timedLookup(), 0) << "the server stopped answering";
    }
}

// Bodies and header floods are never read into memory: the server refuses
// them after the first bytes and stays at its size.
TEST_F(HttpServerTest, FloodsAreCutOffWithoutGrowingTheServer) {
    start();
    const long before = residentKiB(m_service.pid());
    ASSERT_GT(before, 0);
    const std::string chunk(64 * 1024, 'x');
    std::string headerLines;
    while (headerLines.size() < 64 * 1024) headerLines += "X-A: b\r\n";
    struct Flood {
        const char* name;
        std::string head;
        const std::string& repeated;
        int status;
    } floods[] = {
        {"a million header lines", "GET / HTTP/1.1\r\n", headerLines, 431},
        {"512 MiB body on POST", "POST /keyword HTTP/1.1\r\nContent-Length: 536870912\r\n\r\n", chunk, 405},
        {"chunked body on GET", lookupRequest(kTokyo, "Transfer-Encoding: chunked\r\n") + "10000\r\n", chunk, 400},
    };
    for (const Flood& f : floods) {
        SCOPED_TRACE(f.name);
        RawClient client;
        ASSERT_TRUE(client.connect(port()));
        ASSERT_TRUE(client.send(f.head));
        // Up to 8 MiB, until the server stops taking it.
        size_t sent = 0;
        while (sent < 8u * 1024 * 1024 && client.send(f.repeated)) sent += f.repeated.size();
        EXPECT_LT(sent, 8u * 1024 * 1024) << "the server kept reading";
        EXPECT_GT(timedLookup(), 0);
    }
    const long after = residentKiB(m_service.pid());
    EXPECT_LT(after - before, 16 * 1024) << "resident " << before << " KiB before, " << after << " KiB after";
}

TEST_F(HttpServerTest, TwoThousandIdleConnectionsDoNotDelayALookup) {
    const int idle = 2000;
    if (!raiseDescriptorLimit(idle + 200)) GTEST_SKIP() << "needs " << idle + 200 << " open files (ulimit -n)";
    start();
    std::vector<RawClient> held(idle);
    for (auto& c : held) ASSERT_TRUE(c.connect(port(), false));
    // Every handshake done before the lookups begin.
    for (auto& c : held) {
        pollfd p{c.fd(), POLLOUT, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
    }
    // Some of them have been answered once and now idle between requests.
    for (int i = 0; i < idle; i += 10) ASSERT_TRUE(held[i].send(lookupRequest(kApple)));
    for (int i = 0; i < idle; i += 10) ASSERT_EQ(held[i].read(5000).status, 200);

    double worst = 0;
    EXPECT_TRUE(lookupsAnswerWithin(10.0, 3, worst)) << "slowest lookup of the best round: " << worst << " ms";
    // The idle ones are still held: the server has closed none of them.
    int closed = 0;
    for (auto& c : held) {
        pollfd p{c.fd(), POLLIN, 0};
        if (::poll(&p, 1, 0) == 1) ++closed;
    }
    EXPECT_EQ(closed, 0);
}

TEST_F(HttpServerTest, SlowHeadersAreDroppedWithoutDelayingOthers) {
    start({"--header-timeout", "2"});
    const std::string request = lookupRequest(kTokyo);
    std::vector<RawClient> slow(20);
    for (auto& c : slow) ASSERT_TRUE(c.connect(port()));
    std::atomic<bool> done{false};
    std::vector<int> sentBytes(slow.size(), 0);
    const auto start = RawClient::Clock::now();
    std::thread trickle([&] {
        // One byte a second on each, as long as the server takes them.
        for (size_t at = 0; at < request.size() && !done; ++at) {
            for (size_t i = 0; i < slow.size(); ++i)
                if (sentBytes[i] >= 0) sentBytes[i] = slow[i].send(request.substr(at, 1)) ? sentBytes[i] + 1 : -1;
            for (int t = 0; t < 100 && !done; ++t) std::this_thread::sleep_for(10ms);
        }
    });

    double worst = 0;
    EXPECT_TRUE(lookupsAnswerWithin(10.0, 3, worst)) << "slowest lookup of the best round: " << worst << " ms";
    for (auto& c : slow) {
        const double left = 4000 - msSince(start);
        EXPECT_TRUE(c.closedWithin(static_cast<int>(std::max(left, 1.0)))) << "a slow client was not dropped in time";
        EXPECT_EQ(c.buffered(), 0u) << "a slow client got an answer";
    }
    EXPECT_GE(msSince(start), 1900) << "dropped before its time was up";
    done = true;
    trickle.join();
}

// A client that keeps pipelining, every write ending inside the next
// request, always has a head in progress, yet it is never slow.
TEST_F(HttpServerTest, AClientThatKeepsSendingIsNotTakenForASlowOne) {
    start({"--header-timeout", "1"});
    RawClient c;
    ASSERT_TRUE(c.connect(port()));
    const std::string request = lookupRequest(kTokyo);
    const size_t half = request.size() / 2;
    ASSERT_TRUE(c.send(request.substr(0, half)));
    const auto start = RawClient::Clock::now();
    int answered = 0;
    while (msSince(start) < 1800) {
        ASSERT_TRUE(c.send(request.substr(half) + request.substr(0, half))) << "dropped after " << answered;
        const RawAnswer a = c.read(2000);
        ASSERT_EQ(a.status, 200) << "dropped after " << answered << " answers";
        ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(HttpServerTest, ConnectionLimitRefusesCleanlyAndIdleConnectionsTimeOut) {
    start({"--max-connections", "8", "--idle-timeout", "1"});
    std::vector<RawClient> held(8);
    for (auto& c : held) {
        ASSERT_TRUE(c.connect(port()));
        ASSERT_TRUE(c.send(lookupRequest(kApple)));
        ASSERT_EQ(c.read().status, 200);
    }
    RawClient extra;
    ASSERT_TRUE(extra.connect(port()));
    extra.send(lookupRequest(kTokyo));
    const RawAnswer refused = extra.read(3000);
    EXPECT_EQ(refused.status, 503);
    EXPECT_TRUE(refused.closes());
    EXPECT_EQ(refused.header("Retry-After"), "1");
    EXPECT_TRUE(extra.closedWithin(3000));

    // The held ones idle past the timeout and are closed; then there is room.
    const auto idleStart = RawClient::Clock::now();
    for (auto& c : held) EXPECT_TRUE(c.closedWithin(3000));
    EXPECT_GE(msSince(idleStart), 500);
    EXPECT_GT(timedLookup(), 0);
}

// SIGTERM under load: every request the server has read is answered whole,
// then it exits 0, even with a client still trickling its head.
TEST_F(HttpServerTest, StopUnderLoadLosesNoAnswerInFlight) {
    start({"--header-timeout", "2", "--threads", "2"});
    RawClient slow;
    ASSERT_TRUE(slow.connect(port()) && slow.send("GET /keyword?wo"));

    std::atomic<int> complete{0}, partial{0}, started{0};
    std::atomic<bool> quit{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        clients.emplace_back([&, t] {
            for (int connection = 0; connection < 1000 && !quit; ++connection) {
                RawClient c;
                if (!c.connect(port())) return; // no longer listening
                for (int i = 0;; ++i) {
                    if (!c.send(lookupRequest((i + t) % 2 ? kTokyo : kApple))) break;
                    ++started;
                    const RawAnswer a = c.read(5000);
                    if (a.status == 200 && !a.body.empty()) {
                        ++complete;
                        if (a.closes()) break;
                        continue;
                    }
                    if (a.status != 0 || c.buffered() > 0) ++partial;
                    break;
                }
            }
        });
    }
    // A server that stops answering fails the test here instead of hanging it.
    const auto loaded = RawClient::Clock::now() + 60s;
    while (complete < 2000 && RawClient::Clock::now() < loaded) std::this_thread::sleep_for(1ms);
    EXPECT_GE(complete.load(), 2000) << "the server stopped answering before it was asked to stop";
    const auto stopAt = RawClient::Clock::now();
    m_service.signal(SIGTERM);
    quit = true;
    for (auto& c : clients) c.join();
    EXPECT_EQ(m_service.waitExit(5000), 0);
    EXPECT_LT(msSince(stopAt), 4000) << "the slow client held the stop";
    EXPECT_EQ(partial, 0) << "answers cut off";

    // The log holds one line per answer the server gave: all of them arrived.
    std::ifstream in(logPath());
    int logged = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find(" GET /keyword 200 ") != std::string::npos) ++logged;
    EXPECT_EQ(logged, complete.load()) << started << " requests sent";
}

} // namespace
