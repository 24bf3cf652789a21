/*
 * Drives the Director frame by frame in a headless engine and checks when things take effect:
 * scene changes, queued work, timers, stopping the frame loop, teardown and the choice of which
 * frames are drawn. Each test builds its own HeadlessEngine, so no Director state carries over
 * from one test to the next. Time moves only through step(), which makes exact expectations on
 * positions, call times and frame counts possible. Probe nodes report their destruction through a
 * counter and their draws through a trace, both owned by the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "CoreTestUtil.h"
#include "engine/actions/CallFunction.h"
#include "engine/actions/Delay.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"

using namespace engine;
using coretest::ProbeNode;
using coretest::step;

namespace {

// A layer that checks it is still alive whenever its own code runs.
class SelfReplacingLayer : public Node {
public:
    // The result is autoreleased, so the caller adds it to a scene to keep it. The destructor
    // writes through `destroyed` unchecked, so the pointer must be valid and outlive the layer.
    static SelfReplacingLayer* make(int* destroyed) {
        auto* l = new SelfReplacingLayer();
        l->m_destroyed = destroyed;
        l->autorelease();
        return l;
    }
    ~SelfReplacingLayer() override {
        m_alive = 0;
        ++*m_destroyed;
    }
    // Runs from an action of this very layer, which belongs to the scene being replaced.
    // replaceScene() therefore may only note the request; tearing the scene down at once would
    // destroy the object whose method is still running.
    void replaceFromOwnCode() {
        Scene* next = Scene::create();
        next->addChild(ProbeNode::make("next"));
        Director::getInstance()->replaceScene(next);
        // Still our own code: we must not have been destroyed.
        EXPECT_EQ(m_alive, 0x600d);
        m_touchedAfterReplace = true;
    }
    const char* getTypeName() const override { return "SelfReplacingLayer"; }
    bool m_touchedAfterReplace = false;

private:
    int m_alive = 0x600d;
    int* m_destroyed = nullptr;
};

// Two frames matter here: in the first, at 0.1 s, the layer asks for the new scene; in the second
// the switch happens and the old scene is destroyed at its end.
TEST(DirectorTest, ReplacedSceneIsTornDownAfterTheNextFrameAndItsPendingActionsNeverFire) {
    testsupport::HeadlessEngine engine;
    int destroyed = 0;
    Scene* first = Scene::create();
    auto* layer = SelfReplacingLayer::make(&destroyed);
    first->addChild(layer);
    Director::getInstance()->startWith(first);
    ASSERT_EQ(engine.events("scene").size(), 1u);
    // The event names the type of the node inside the scene, here the layer, and later "ProbeNode"
    // for the successor.
    EXPECT_EQ(engine.events("scene")[0].field("scene"), "SelfReplacingLayer");

    bool lateActionFired = false;
    bool lateTimerFired = false;
    // Stays at -1 if the queued probe never runs, which the check for 0 below would catch.
    int destroyedDuringSwitchFrame = -1;
    layer->startAction(Sequence::create({Delay::create(0.1f), CallFunction::create([&, layer] {
                                           layer->replaceFromOwnCode();
                                           // Runs in the next frame, after the switch.
                                           Director::getInstance()->getScheduler()->queueOnMainThread(
                                               [&] { destroyedDuringSwitchFrame = destroyed; });
                                       })}));
    // Due at 0.2 s, in the very frame that switches scenes, as is the timer below. Either would
    // fire if the old scene's work were still run in that frame.
    layer->startAction(Sequence::create({Delay::create(0.2f), CallFunction::create([&] { lateActionFired = true; })}));
    Director::getInstance()->getScheduler()->runAfter([&](float) { lateTimerFired = true; }, layer, "late", 0.2f);

    step(0.1f);  // the replace is asked for from the layer's own action
    EXPECT_TRUE(layer->m_touchedAfterReplace);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(Director::getInstance()->getCurrentScene(), first) << "takes effect at the next frame";

    step(0.1f);  // the new scene runs; the old one leaves and goes after this frame
    EXPECT_EQ(destroyedDuringSwitchFrame, 0) << "the old scene lives until the end of the frame that switched";
    EXPECT_EQ(destroyed, 1);
    EXPECT_NE(Director::getInstance()->getCurrentScene(), first);
    ASSERT_EQ(engine.events("scene").size(), 2u);
    EXPECT_EQ(engine.events("scene")[1].field("scene"), "ProbeNode");

    // Half a second more, well past the 0.2 s at which both were due, so a late firing would show.
    step(0.1f, 5);
    EXPECT_FALSE(lateActionFired);
    EXPECT_FALSE(lateTimerFired);
}

// The worker queues 1000 numbered calls before any frame runs, so the next frame has to run them
// all, in order and on the main thread.
TEST(DirectorTest, MainThreadQueueRunsWorkFromOtherThreadsInOrderAtTheNextFrame) {
    testsupport::HeadlessEngine engine;
    coretest::runEmptyScene();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    const std::thread::id mainThread = std::this_thread::get_id();

    std::vector<int> ran;
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            scheduler->queueOnMainThread([&, i] {
                // `ran` needs no lock because it is touched on the main thread alone; the flag is
                // atomic so that a call on a wrong thread can still report itself.
                if (std::this_thread::get_id() != mainThread) wrongThread = true;
                ran.push_back(i);
            });
    });
    // Joining first makes the pending count exact: all 1000 calls are queued and none can still
    // arrive.
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before a frame";
    EXPECT_EQ(scheduler->pendingMainThreadCount(), 1000u);

    bool queuedFromQueue = false;
    // Queued behind the 1000, so it runs in the same frame as they do. The call it queues in turn
    // has to wait for the second step; otherwise work that requeues itself could keep one frame
    // from ending.
    scheduler->queueOnMainThread(
        [&] { scheduler->queueOnMainThread([&] { queuedFromQueue = true; }); });
    step(1.0f / 60);
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ran[i], i);
    EXPECT_FALSE(wrongThread);
    EXPECT_FALSE(queuedFromQueue) << "what the queue queues runs at the following frame";
    step(1.0f / 60);
    EXPECT_TRUE(queuedFromQueue);
}

TEST(DirectorTest, StoppedFrameLoopNeitherUpdatesNorDraws) {
    testsupport::HeadlessEngine engine;
    Scene* scene = coretest::runEmptyScene();
    std::vector<std::string> drawn;
    Node* n = ProbeNode::make("n", &drawn);
    n->setSize(Size(10, 10));
    scene->addChild(n);
    n->startAction(MoveBy::create(1.0f, Vec2(100, 0)));
    bool queued = false;
    Director::getInstance()->getScheduler()->queueOnMainThread([&] { queued = true; });

    // The three steps add up to 1.5 s, enough to finish the 1 s move if time still passed while
    // stopped.
    Director::getInstance()->stopFrameLoop();
    step(0.5f, 3);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_FALSE(queued);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(Director::getInstance()->getTotalTime(), 0);

    Director::getInstance()->startFrameLoop();
    step(0.5f);
    // Half of the 1 s move over 100 units gives 50. The 1.5 s spent stopped are not caught up, or
    // the node would stand at 100.
    EXPECT_NEAR(n->getPositionX(), 50, 1e-4);
    EXPECT_TRUE(queued);
    EXPECT_EQ(drawn.size(), 1u);
}

TEST(DirectorTest, TimersFireAfterTheirDelayAndRepeatAsAsked) {
    testsupport::HeadlessEngine engine;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int owner = 0;
    std::vector<int> calls;
    // Called every 0.3 s with two repeats after the first call, which comes after 0.5 s. The
    // address of `owner` and the name "tick" together identify the timer, as the isScheduled()
    // check below shows.
    scheduler->schedule([&](float) { calls.push_back(static_cast<int>(Director::getInstance()->getFrameCount())); },
                        &owner, "tick", 0.3f, 2, 0.5f);
    // Twenty frames make 2 s, while the last call is due at 1.1 s, so a repeat too many, at 1.4 s,
    // would be seen. The frame count read inside a call is the number of frames before it: 4 in
    // the fifth frame, then 7 and 10.
    step(0.1f, 20);
    // After 0.5 s (frame 5), then every 0.3 s, two more times.
    EXPECT_EQ(calls, (std::vector<int>{4, 7, 10}));
    EXPECT_FALSE(scheduler->isScheduled(&owner, "tick"));
}

// One probe is placed in each spot that can hold a node when the context goes: the running scene,
// the overlay, nowhere but the autorelease, and a scene still waiting to replace the first.
TEST(DirectorTest, DroppingTheContextDestroysScenesOverlayAndPendingObjects) {
    int destroyed = 0;
    {
        testsupport::HeadlessEngine engine;
        Scene* scene = coretest::runEmptyScene();
        scene->addChild(ProbeNode::make("in scene", nullptr, &destroyed));
        Director::getInstance()->getOverlay()->addChild(ProbeNode::make("in overlay", nullptr, &destroyed));
        ProbeNode::make("never added", nullptr, &destroyed);
        Scene* pending = Scene::create();
        pending->addChild(ProbeNode::make("pending", nullptr, &destroyed));
        Director::getInstance()->replaceScene(pending);
        // No frame has run since the nodes were made, so the replacement is still pending and the
        // autoreleased node is still there.
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 4);
}

}  // namespace

namespace {

// Which frames are drawn under each policy; state advances in every frame.
TEST(DirectorTest, DrawPoliciesDrawOnlyTheFramesTheyMust) {
    testsupport::HeadlessEngine engine;
    Director* d = Director::getInstance();
    Scene* scene = coretest::runEmptyScene();
    auto* node = ProbeNode::make("n");
    scene->addChild(node);
    // Runs `between`, then the given number of frames, and returns how many of those were drawn.
    // With several frames and an expected 1, it also proves that a request is used up by one draw.
    auto drawnOver = [&](const std::function<void()>& between, int frames = 1) {
        const unsigned long before = d->getDrawnFrameCount();
        between();
        step(1.0f / 60, frames);
        return d->getDrawnFrameCount() - before;
    };
    // Lets the new scene have its first draw now, so that it does not count in the measurements
    // below.
    step(1.0f / 60);

    d->setDrawPolicy(Director::DrawPolicy::WhenAsked);
    EXPECT_EQ(drawnOver([] {}, 10), 0u);
    EXPECT_EQ(drawnOver([&] { node->setPosition(5, 5); }), 0u) << "a change alone is not asked for";
    EXPECT_EQ(drawnOver([&] { d->requestDraw(); }, 3), 1u);
    EXPECT_EQ(drawnOver([&] { d->runAfterNextDraw([] {}); }, 3), 1u) << "a capture needs its frame";

    d->setDrawPolicy(Director::DrawPolicy::WhenChanged);
    // Takes up whatever the earlier steps and the policy change left to draw, so the next ten
    // frames start from rest.
    step(1.0f / 60);
    EXPECT_EQ(drawnOver([] {}, 10), 0u) << "nothing happens";
    EXPECT_EQ(drawnOver([&] { node->setPosition(6, 6); }, 3), 1u);
    EXPECT_EQ(drawnOver([&] { node->setVisible(false); }, 3), 1u);
    EXPECT_EQ(drawnOver([&] { d->noteChange(); }, 3), 1u) << "input";
    EXPECT_EQ(drawnOver([&] { d->getScheduler()->queueOnMainThread([] {}); }, 3), 1u);
    // Twelve frames last 0.2 s but the move takes 0.1 s, six frames at 1/60 s; the six after it
    // must not be drawn.
    EXPECT_EQ(drawnOver([&] { node->startAction(MoveBy::create(0.1f, Vec2(1, 0))); }, 12), 6u)
        << "the six frames of the move";
    EXPECT_EQ(drawnOver([&] { ProbeNode::make("not in the scene")->setPosition(1, 1); }, 3), 0u);

    d->setDrawPolicy(Director::DrawPolicy::EveryFrame);
    EXPECT_EQ(drawnOver([] {}, 4), 4u);

    // A scene replaced during a frame (from queued work, as a worker hands
    // over) is not drawn once more on its way out, unless the frame is asked
    // for or the scene has not been shown yet; its successor is drawn next.
    auto replaceFromTheQueue = [&] {
        // The queue runs inside the next frame, so the scene is replaced while that frame is under
        // way, not before it starts.
        d->getScheduler()->queueOnMainThread([d] { d->replaceScene(Scene::create()); });
    };
    for (auto policy : {Director::DrawPolicy::EveryFrame, Director::DrawPolicy::WhenChanged}) {
        d->setDrawPolicy(policy);
        // Shows the current scene once, so that the replacement below meets a scene that has
        // already been drawn.
        step(1.0f / 60);
        EXPECT_EQ(drawnOver(replaceFromTheQueue), 0u) << "the shown scene, replaced";
        EXPECT_EQ(drawnOver([] {}), 1u) << "its successor";
        EXPECT_EQ(drawnOver([&] {
                      replaceFromTheQueue();
                      d->requestDraw();
                  }),
                  1u)
            << "asked for";
        step(1.0f / 60);
        // This scene enters in the coming frame, and the work queued next replaces it in that same
        // frame. Without its one draw it would never be seen at all.
        d->replaceScene(Scene::create());
        replaceFromTheQueue();
        EXPECT_EQ(drawnOver([] {}), 1u) << "a scene replaced in its first frame shows once";
        // Draws the last successor, so the next policy starts with a scene already shown.
        step(1.0f / 60);
    }
}

}  // namespace
