// The local keyword service under a burst: 1,000 lookups in flight at once
// through the game's HTTP client, every one answered, none lost or mixed up.
#include <gtest/gtest.h>

#include "../keywords/ServiceProcess.h"
#include "Reliability.h"
#include "TestSupport.h"
#include "engine/HttpClient.h"
#include "rules/KStringUtils.h"

using namespace reliability;

TEST(ServiceLoad, AThousandLookupsAtOnceAllAnswered) {
    testsupport::HeadlessEngine engine;
    TempDir dir("service-load");
    ServiceProcess service;
    std::string error;
    ASSERT_TRUE(service.start((dir / "service.log").string(), error)) << error;

    struct Word {
        const char* word;
        const char* reading;  // "" for a word the service does not know
    } words[] = {
        {"東京", "とうきょう"}, {"林檎", "りんご"}, {"しりとり", "しりとり"}, {"ないことばですよ", ""},
        {"' or 1=1; --", ""}, {"a&b#c?d/e\\f %", ""},
    };
    const int total = 1000;
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setTimeoutForConnect(10);
    client->setTimeoutForRead(10);
    const std::string base = "http://127.0.0.1:" + std::to_string(service.port()) + "/keyword?word=";
    int answered = 0, failed = 0, wrong = 0;
    std::string firstProblem;
    for (int i = 0; i < total; ++i) {
        const Word& w = words[i % std::size(words)];
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setUrl(base + engine::HttpClient::escape(w.word) + "&mode=rss&ie=utf8");
        request->setResponseCallback([&, w](engine::HttpClient*, engine::HttpResponse* response) {
            ++answered;
            if (!response->isSucceed() || response->getResponseCode() != 200) {
                ++failed;
                if (firstProblem.empty())
                    firstProblem = std::to_string(response->getResponseCode()) + " " + response->getErrorBuffer();
                return;
            }
            const std::string reading = KStringUtils::getScrapeing(response->getResponseData(), "<hatena:furigana>",
                                                                   ".*?", "</hatena:furigana>");
            if (reading != w.reading) {
                ++wrong;
                if (firstProblem.empty()) firstProblem = std::string(w.word) + " read as \"" + reading + "\"";
            }
        });
        client->send(request);
    }
    const auto start = std::chrono::steady_clock::now();
    while (client->pendingCount() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        engine.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine.frame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d lookups at once: all answered in %.2f s\n", total, seconds);
    EXPECT_EQ(total, answered);
    EXPECT_EQ(0, failed) << firstProblem;
    EXPECT_EQ(0, wrong) << firstProblem;
    EXPECT_EQ(0, service.stop()) << "the service did not stop cleanly";
}
