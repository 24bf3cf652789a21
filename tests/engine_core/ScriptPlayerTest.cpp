// The script player as a platform without threads drives it: advance()
// hands back control while wait-idle waits for an answer, and goes on once
// the answer is in or the wait is over.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/EngineContext.h"
#include "engine/core/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/HttpTransport.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/script/ScriptPlayer.h"

using namespace engine;

namespace {

// Answers only when told to, on the caller's thread, as a page's fetch does.
class HeldTransport : public HttpTransport {
public:
    void get(Request, Done done) override { m_waiting.push_back(std::move(done)); }
    void answerAll() {
        std::vector<Done> waiting;
        waiting.swap(m_waiting);
        for (auto& done : waiting) {
            Outcome o;
            o.completed = true;
            o.status = 200;
            done(std::move(o));
        }
    }

private:
    std::vector<Done> m_waiting;
};

TEST(ScriptPlayerTest, WaitIdleHandsBackControlUntilTheAnswerIsIn) {
    auto transport = std::make_unique<HeldTransport>();
    HeldTransport* held = transport.get();
    Platform platform;
    platform.http = std::move(transport);
    EngineContext context({}, std::move(platform));
    View view("test", Size(100, 100));
    Director::getInstance()->setView(&view);
    Director::getInstance()->getScheduler()->holdHandOvers(true);
    Director::getInstance()->startWith(Scene::create());
    int answered = 0;
    HttpClient::getInstance()->send({"http://example.invalid/", [&answered](const HttpResponse&) { ++answered; }});

    ScriptPlayer player({"wait 0.1", "wait-idle 30", "wait 0.1"}, "", 100);
    EXPECT_EQ(player.advance(), ScriptPlayer::Status::Waiting);
    EXPECT_EQ(player.advance(), ScriptPlayer::Status::Waiting) << "nothing came yet";
    const unsigned long framesBefore = Director::getInstance()->getFrameCount();
    held->answerAll();
    EXPECT_EQ(player.advance(), ScriptPlayer::Status::Done);
    EXPECT_EQ(answered, 1);
    // The answer's frame, then the six frames of the last wait.
    EXPECT_EQ(Director::getInstance()->getFrameCount() - framesBefore, 7u);
}

TEST(ScriptPlayerTest, WaitIdleGivesUpAfterItsSecondsAndAFailureNamesItsLine) {
    Platform platform;
    platform.http = std::make_unique<HeldTransport>();
    EngineContext context({}, std::move(platform));
    View view("test", Size(100, 100));
    Director::getInstance()->setView(&view);
    Director::getInstance()->startWith(Scene::create());
    HttpClient::getInstance()->send({"http://example.invalid/", nullptr});

    ScriptPlayer player({"# never answered", "wait-idle 0.05", "", "expect-text nothing"}, "", 100);
    EXPECT_EQ(player.advance(), ScriptPlayer::Status::Waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(player.advance(), ScriptPlayer::Status::Failed);
    EXPECT_EQ(player.failedLine(), 4);
    EXPECT_EQ(player.error().rfind("expect-text: ", 0), 0u) << player.error();
}

}  // namespace
