// A service that sets sixty 1 KB cookies with every answer: the jar the
// game keeps stays within its caps, the oldest cookies going first, so the
// file and every request stay small however long the game runs.
#include <gtest/gtest.h>

#include "Reliability.h"
#include "TestSupport.h"
#include "engine/net/CookieJar.h"
#include "engine/net/HttpClient.h"

using namespace reliability;

namespace {

// Builds one answer whose cookie names carry the answer and cookie number, a0c0 to a0c59, then
// a1c0 and so on. As no name repeats, no cookie replaces an earlier one and only the caps can hold
// the jar down.
std::string floodAnswer(const std::string& target) {
    static std::atomic<int> answer{0};
    // Counts across the whole process, so the first lookup of the test must be the first call for
    // "a0c" to mean the oldest cookies.
    const int n = answer++;
    (void)target;
    std::string headers;
    for (int i = 0; i < 60; ++i)
        headers += "Set-Cookie: a" + std::to_string(n) + "c" + std::to_string(i) + "=" + std::string(1000, 'x') +
                   "; Path=/; Max-Age=86400\r\n";
    const std::string body = FakeKeywordServer::rss("");
    return "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Counts fields in the jar's text that begin with prefix. The leading tab ties the match to a
// field's start, and the trailing "c" callers add keeps "a1c" from matching a11c5.
int cookiesIn(const std::string& file, const std::string& prefix) {
    int n = 0;
    for (size_t at = file.find("\t" + prefix); at != std::string::npos; at = file.find("\t" + prefix, at + 1)) ++n;
    return n;
}

}  // namespace

// One lookup, waited for.
bool lookUp(testsupport::HeadlessEngine& engine, const std::string& url) {
    engine::HttpClient* client = engine::HttpClient::getInstance();
    bool answered = false;
    client->send({url, [&](const engine::HttpResponse& r) { answered = r.completed; }});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Frames are pumped by hand until no request is pending; after ten seconds the loop gives up,
    // so a stuck request fails the test instead of hanging it.
    while (client->pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        engine.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more frame, in case the answer is still to be handed to the callback when the count
    // reaches zero.
    engine.frame();
    return answered;
}

// Twelve answers of 60 cookies bring over 720,000 bytes of values, and the size is taken after
// each one, so a jar that overshoots and shrinks later is caught too.
TEST(CookieFlood, TheJarStaysWithinItsCaps) {
    TempDir dir("cookies");
    FakeKeywordServer server(floodAnswer);
    const fs::path jar = dir / "cookies.txt";
    const int answers = 12;
    size_t largest = 0;
    {
        testsupport::HeadlessEngine engine;
        engine::HttpClient::getInstance()->keepCookies(jar.string());
        for (int i = 0; i < answers; ++i) {
            ASSERT_TRUE(lookUp(engine, server.endpoint() + "keyword?word=w" + std::to_string(i))) << "answer " << i;
            largest = std::max<size_t>(largest, fs::file_size(jar));
        }
    }
    // Read after the engine's scope has closed, so this is the file a later run would find.
    const std::string file = readFile(jar);
    std::printf("%d answers of 60 cookies: the jar at most %zu bytes, %d cookies at the end\n", answers, largest,
                cookiesIn(file, "a"));
    EXPECT_LE(largest, engine::CookieJar::kMaxBytes + 64) << "the jar grew past its cap";
    EXPECT_EQ(0, cookiesIn(file, "a0c")) << "the first answer's cookies are the oldest and went first";
    // With 12 answers the last prefix is "a11c".
    EXPECT_GT(cookiesIn(file, "a" + std::to_string(answers - 1) + "c"), 0) << "the last answer's cookies are kept";
    // Masked to the permission bits, the mode must be exactly 0600: cookies are readable and
    // writable by the owner alone.
    EXPECT_EQ((fs::perms::owner_read | fs::perms::owner_write), fs::status(jar).permissions() & fs::perms::all);

    // The cookies kept go out with the requests, also those of the next run.
    const std::vector<std::string> sent = server.requests();
    // One request per lookup; asserted first because sent[1] is indexed next.
    ASSERT_EQ(static_cast<size_t>(answers), sent.size());
    EXPECT_NE(std::string::npos, sent[1].find("Cookie: a0c")) << "the first answer's cookies go with the second";
    // A second engine plays the next run: it starts from the jar file, so its first request must
    // already carry the last answer's cookies and none of the first's.
    testsupport::HeadlessEngine next;
    engine::HttpClient::getInstance()->keepCookies(jar.string());
    ASSERT_TRUE(lookUp(next, server.endpoint() + "keyword?word=again"));
    const std::string again = server.requests().back();
    EXPECT_NE(std::string::npos, again.find("a" + std::to_string(answers - 1) + "c")) << again.substr(0, 200);
    EXPECT_EQ(std::string::npos, again.find("a0c"));
}
