// When the game starts its own keyword service: only for its built-in
// loopback endpoint, only when nothing listens there, and again whenever the
// service it used has gone.
#include <gtest/gtest.h>
#include <signal.h>

#include "KeywordServiceLauncher.h"
#include "RawClient.h"
#include "ServiceProcess.h"
#include "engine/platform/HttpTransport.h"
#include "engine/platform/Platform.h"

namespace {

// A lookup of 林檎 as a fresh client makes it: its status, 0 for none.
int lookup(int port) {
    RawClient c;
    if (!c.connect(port) || !c.send(lookupRequest("%E6%9E%97%E6%AA%8E"))) return 0;
    const RawAnswer a = c.read(10000);
    return a.body.find("<hatena:furigana>りんご</hatena:furigana>") != std::string::npos ? a.status : 0;
}

bool listening(int port) {
    RawClient c;
    return c.connect(port);
}

// A transport that answers every request at once, noting its address.
struct NotingTransport : engine::HttpTransport {
    std::vector<std::string>* urls;
    explicit NotingTransport(std::vector<std::string>* list) : urls(list) {}
    void get(Request request, Done done) override {
        urls->push_back(request.url);
        done(Outcome{});
    }
};

}  // namespace

TEST(KeywordServiceLauncher, OnlyALoopbackHttpEndpointHasAPortToServe) {
    const std::pair<const char*, int> cases[] = {
        {"http://127.0.0.1:8690/", 8690},   {"http://localhost:8690/", 8690}, {"http://127.0.0.1:8690", 8690},
        {"https://127.0.0.1:8690/", 0},     {"http://example.org:8690/", 0},  {"http://127.0.0.1.example:80/", 0},
        {"http://127.0.0.1:99999/", 0},     {"http://127.0.0.1:0/", 0},        {"http://127.0.0.1:8690/other/", 0},
        {"http://127.0.0.1/", 0},           {"", 0},
    };
    for (const auto& [endpoint, port] : cases) EXPECT_EQ(KeywordServiceLauncher::loopbackPort(endpoint), port) << endpoint;
}

TEST(KeywordServiceLauncher, AnEndpointThePlayerChoseIsLeftAlone) {
    for (const char* chosen : {"http://127.0.0.1:8690/", "http://192.0.2.1:8690/"}) {
        const auto launcher = KeywordServiceLauncher::forGame(chosen);
        EXPECT_EQ(launcher->endpoint(), "");
        EXPECT_FALSE(launcher->startIfNeeded());
        EXPECT_EQ(launcher->pid(), -1);
    }
}

// Two games on one endpoint: the second uses the first one's service, and
// when the first game quits (its service with it), the second's next lookup
// finds nothing there and starts a service of its own; so it does when its
// own service dies.
TEST(KeywordServiceLauncher, AGameWhoseServiceHasGoneStartsItsOwn) {
    const int port = freePort();
    KeywordServiceLauncher first(port, ServiceProcess::binary()), second(port, ServiceProcess::binary());
    ASSERT_TRUE(first.startIfNeeded());
    EXPECT_EQ(lookup(port), 200);  // waits in the backlog until the service has loaded
    EXPECT_FALSE(second.startIfNeeded());
    EXPECT_FALSE(first.startIfNeeded());

    first.stop();
    EXPECT_FALSE(listening(port));
    ASSERT_TRUE(second.startIfNeeded());
    EXPECT_EQ(lookup(port), 200);

    ::kill(second.pid(), SIGKILL);
    while (listening(port)) ::usleep(1000);
    ASSERT_TRUE(second.startIfNeeded());
    EXPECT_EQ(lookup(port), 200);
    second.stop();
    EXPECT_FALSE(listening(port));
}

// The game's HTTP transport asks the launcher before each lookup, and only
// before a lookup.
TEST(KeywordServiceLauncher, TheTransportAsksBeforeEachLookup) {
    const int port = freePort();
    KeywordServiceLauncher launcher(port, ServiceProcess::binary());
    std::vector<std::string> urls;
    engine::Platform platform;
    platform.http = std::make_unique<NotingTransport>(&urls);
    KeywordServiceLauncher::guardLookups(platform, &launcher);
    auto get = [&](const std::string& url) {
        engine::HttpTransport::Request request;
        request.url = url;
        platform.http->get(std::move(request), [](engine::HttpTransport::Outcome) {});
    };

    get("http://127.0.0.1:" + std::to_string(port + 1) + "/keyword?word=a&mode=rss&ie=utf8");
    EXPECT_EQ(launcher.pid(), -1);
    const std::string lookupUrl = launcher.endpoint() + "keyword?word=%E6%9E%97%E6%AA%8E&mode=rss&ie=utf8";
    get(lookupUrl);
    EXPECT_GT(launcher.pid(), 0);
    EXPECT_EQ(lookup(port), 200);
    EXPECT_EQ(urls.size(), 2u) << "every request goes on to the platform's transport";
    EXPECT_EQ(urls.back(), lookupUrl);
}
