/*
 * Runs HttpClient against a real HTTP server on another thread of the test process, and checks
 * what reaches the request's callback, in which frame and on which thread. A test usually calls
 * fetch, which sends one GET and steps the headless engine until the callback has filled an
 * Answer. The server's stalling route and the test thread share one flag under a mutex, which
 * keeps that answer open until teardown. Teardown has a fixed order: the engine goes first, then
 * the flag is raised, then the server is stopped and its thread joined.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "TestSupport.h"
#include "engine/core/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/Director.h"

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;

namespace {

// What the callback saw, copied out so that it can be checked after the response object is gone.
// deliveries is a count and not a flag, so that a second delivery shows as 2.
struct Answer {
    int deliveries = 0;
    bool onMainThread = false;
    bool succeed = false;
    long code = 0;
    std::string body, error;
};

// A port on 127.0.0.1 on which nothing listens.
int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 makes the system choose a free port; getsockname then reads back which one it chose.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The socket was bound but never listened on, and is closed by now. The address holds the port
    // in network byte order, so it is swapped for use in a URL.
    return ntohs(addr.sin_port);
}

// Gives each test its own engine, server and port. The route handlers run on the server's threads
// and some capture this, so the server thread must be joined before the members are destroyed.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello", "text/plain");
        });
        m_server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            // An error status with a body of its own: the exchange is complete although the status
            // is not 200.
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        m_server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // The library has already decoded the percent escapes here, so the reply shows the
            // word as the server understood it.
            res.set_content(req.get_param_value("word"), "text/plain");
        });
        // Sends headers, then nothing until the test ends (or 10 s pass).
        m_server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The flag is tested before sleeping and after each wake, so neither a release
                // that came early nor a wake without cause goes wrong.
                m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_release; });
                sink.done();
                return true;
            });
        });
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 256 KiB sent with a Content-Length, so a client can learn the size from the headers
            // alone.
            res.set_content(std::string(256 * 1024, 'x'), "text/plain");
        });
        m_server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // The same 256 KiB without a declared length, so a client must count the bytes as they
            // come. offset is the number already sent: 16 pieces of 16 KiB go out, then offset is
            // 262144 and the body ends.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 256 * 1024) {
                    sink.done();
                    return true;
                }
                std::string piece(16 * 1024, 'y');
                return sink.write(piece.data(), piece.size());
            });
        });
        m_server.Get("/set-cookie", [](const httplib::Request&, httplib::Response& res) {
            // Max-Age gives the cookie an hour to live. Without an expiry it would be a session
            // cookie, which is not meant to outlast the client.
            res.set_header("Set-Cookie", "session=abc123; Path=/; Max-Age=3600");
            res.set_content("set", "text/plain");
        });
        m_server.Get("/cookie", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Cookie"), "text/plain");
        });
        // Binding before the thread starts means the port is known, and a failure caught, before
        // any test builds a URL.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(m_port, 0);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void TearDown() override {
        // The client's connections close first, so the server need not wait for them.
        m_engine.reset();
        {
            // Changed under the lock, so that a handler that has just tested the flag but is not
            // yet asleep cannot miss the notification.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_release = true;
        }
        m_cv.notify_all();
        m_server.stop();
        // When SetUp fails at the port check no thread was started, hence the test. Destroying a
        // thread that is still joinable would end the process.
        if (m_thread.joinable()) m_thread.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

    // Sends a GET and runs frames until its answer has come, then a few more
    // to show that it does not come twice.
    Answer fetch(const std::string& address, HttpClient* client = HttpClient::getInstance(), double limitSeconds = 10) {
        // Shared with the callback, which may still run after fetch has given up at its deadline
        // and returned.
        auto answer = std::make_shared<Answer>();
        std::thread::id main = std::this_thread::get_id();
        client->send({address, [answer, main](const HttpResponse& r) {
                          answer->deliveries++;
                          answer->onMainThread = std::this_thread::get_id() == main;
                          answer->succeed = r.completed;
                          answer->code = r.status;
                          answer->body = r.body;
                          answer->error = r.error;
                      }});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        // Needs both frames and real time: the frames deliver the answer, and the sleep leaves the
        // server time to produce it.
        while (answer->deliveries == 0 && std::chrono::steady_clock::now() < deadline) {
            m_engine->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_engine->pump(0.2);
        return *answer;
    }

    std::unique_ptr<testsupport::HeadlessEngine> m_engine = std::make_unique<testsupport::HeadlessEngine>();
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Guarded by m_mutex: the test thread sets it, the stalling route reads it.
    bool m_release = false;
};

TEST_F(HttpClientTest, CompleteAnswersSucceedWhateverTheStatus) {
    struct Case {
        const char* path;
        long code;
        const char* body;
    } cases[] = {{"/hello", 200, "hello"}, {"/missing", 404, "nope"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Answer a = fetch(url(c.path));
        EXPECT_EQ(a.deliveries, 1);
        EXPECT_TRUE(a.onMainThread);
        EXPECT_TRUE(a.succeed);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.body, c.body);
    }
    // Both requests have been delivered, so neither may still count as pending.
    EXPECT_EQ(HttpClient::getInstance()->pendingCount(), 0);

    auto http = m_engine->events("http");
    // Each fetch logs a request and then a response, and the second starts after the first is
    // delivered. So index 1 is the answer to /hello and index 3 the answer to /missing.
    ASSERT_EQ(http.size(), 4u);
    EXPECT_EQ(http[0].field("phase"), "request");
    EXPECT_EQ(http[0].field("url"), url("/hello"));
    EXPECT_EQ(http[1].field("phase"), "response");
    EXPECT_EQ(http[1].field("ok"), "true");
    EXPECT_EQ(http[1].field("status"), "200");
    EXPECT_EQ(http[3].field("status"), "404");
}

// Held as a headless run holds it, an answer lands in the frame after its
// request's, however fast it came: the frame depends on the frame loop alone.
TEST_F(HttpClientTest, AHeldAnswerLandsInTheFrameAfterItsRequest) {
    engine::Director::getInstance()->getScheduler()->holdHandOvers(true);
    HttpClient* client = HttpClient::getInstance();
    // Stays -1 until the callback runs, which no frame count can equal.
    long landed = -1;
    client->send({url("/hello"), [&landed](const HttpResponse&) {
                      landed = static_cast<long>(engine::Director::getInstance()->getFrameCount());
                  }});
    const long sentIn = static_cast<long>(engine::Director::getInstance()->getFrameCount());
    // Waits in real time without running a frame, so the answer is ready before the next frame
    // begins.
    ASSERT_TRUE(client->waitForAnswers(5));
    EXPECT_EQ(client->pendingCount(), 1) << "answered, not yet delivered";
    // If the request was sent at frame count 7, this frame must deliver nothing although the
    // answer is ready. The callback runs within the next one and reads 8.
    m_engine->frame();
    EXPECT_EQ(landed, -1);
    m_engine->frame();
    EXPECT_EQ(landed, sentIn + 1);
    EXPECT_EQ(client->pendingCount(), 0);
}

TEST_F(HttpClientTest, FailuresAreDeliveredOnceOnTheMainThread) {
    HttpClient* client = HttpClient::getInstance();
    client->setConnectTimeout(5);
    // The read timeout has to run out well before the stalling route lets go by itself after 10
    // seconds. The size limit below is a quarter of what the two big routes send.
    client->setReadTimeout(1);
    client->setMaxBodySize(64 * 1024);
    struct Case {
        std::string address;
        const char* error;  // part of the error text, or "" for any
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", ""},
        {url("/stall"), ""},
        {url("/big"), "response too large"},
        {url("/big-chunked"), "response too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto start = std::chrono::steady_clock::now();
        Answer a = fetch(c.address);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(a.deliveries, 1);
        EXPECT_TRUE(a.onMainThread);
        EXPECT_FALSE(a.succeed);
        EXPECT_TRUE(a.body.empty()) << "a failed answer carries no partial body";
        EXPECT_FALSE(a.error.empty());
        EXPECT_NE(a.error.find(c.error), std::string::npos) << a.error;
        // Half of the 10 seconds the stalling route can hold on, so passing means that the client
        // gave up and not that the server finished.
        EXPECT_LT(took, 5.0) << "a stalled answer must fail after the read timeout";
        EXPECT_EQ(client->pendingCount(), 0);
    }
    for (const auto& e : m_engine->events("http"))
        if (e.field("phase") == "response") {
            EXPECT_EQ(e.field("ok"), "false");
        }
}

// Checks the exact escaped form, then the round trip. The parameter after the word matters:
// unescaped, "a&b" would arrive as "a", and "#1" would turn the rest of the address into a
// fragment. Each kana is three UTF-8 bytes and so becomes three escapes.
TEST_F(HttpClientTest, EscapedWordReachesTheServerIntact) {
    struct Case {
        std::string word, escaped;
    } cases[] = {
        {"a&b", "a%26b"},
        {"#1", "%231"},
        {"why?", "why%3F"},
        {"two words", "two%20words"},
        {"しりとり", "%E3%81%97%E3%82%8A%E3%81%A8%E3%82%8A"},
        {"a-b_c.d~e", "a-b_c.d~e"},
        {"100%", "100%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(HttpClient::escape(c.word), c.escaped);
        Answer a = fetch(url("/echo?word=" + HttpClient::escape(c.word) + "&mode=rss"));
        EXPECT_EQ(a.body, c.word);
    }
}

TEST_F(HttpClientTest, CookiesComeBackAndOutliveTheClient) {
    // A client of its own and not the shared instance, because the test has to destroy it halfway.
    auto first = std::make_unique<HttpClient>(engine::sdl::makeHttpTransport());
    first->keepCookies();
    std::string jar = first->getCookieFile();
    EXPECT_EQ(jar, (m_engine->dataDir() / "cookies.txt").string());

    EXPECT_TRUE(fetch(url("/set-cookie"), first.get()).succeed);
    // Only the name and value go back to the server; Path and Max-Age are instructions to the
    // client.
    EXPECT_EQ(fetch(url("/cookie"), first.get()).body, "session=abc123");

    // A new client (the next run) reads them back from the file.
    first.reset();
    std::ifstream in(jar);
    std::stringstream contents;
    contents << in.rdbuf();
    // Looks for the value alone, so the test does not depend on the layout of the cookie file.
    EXPECT_NE(contents.str().find("abc123"), std::string::npos);
    HttpClient next(engine::sdl::makeHttpTransport());
    next.keepCookies();
    EXPECT_EQ(fetch(url("/cookie"), &next).body, "session=abc123");
}

// The client here never had keepCookies called, so the cookie set by the first answer must not go
// out with the second request.
TEST_F(HttpClientTest, WithoutCookiesNoneAreSent) {
    EXPECT_TRUE(fetch(url("/set-cookie")).succeed);
    EXPECT_EQ(fetch(url("/cookie")).body, "");
}

TEST_F(HttpClientTest, DestroyWithARequestInFlightDropsItCleanly) {
    int deliveries = 0;
    auto held = std::make_shared<int>(0);  // what the callback holds
    auto client = std::make_unique<HttpClient>(engine::sdl::makeHttpTransport());
    client->send({url("/stall"), [&deliveries, held](const HttpResponse&) { deliveries++; }});
    EXPECT_EQ(client->pendingCount(), 1);
    // Lets the request reach the stalling route, so that the client is destroyed in the middle of
    // a transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    auto start = std::chrono::steady_clock::now();
    client.reset();
    // Far below the 10 seconds the route may stall, so the destructor has to break off the
    // transfer and not wait for it.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    // A delivery still queued after the client's end would run in these frames and raise the
    // count.
    m_engine->pump(0.1);
    EXPECT_EQ(deliveries, 0);
    // The copy captured by the callback raised the count above 1; it returns to 1 only when every
    // copy of the callback is destroyed.
    EXPECT_EQ(held.use_count(), 1) << "the client must let go of the request";
}

}  // namespace
