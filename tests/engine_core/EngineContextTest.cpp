// The engine context: what it owns goes with it, in its order, and what
// background workers hand over lands in a frame that does not depend on
// how fast they run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestUtil.h"
#include "engine/core/BackgroundWorkers.h"
#include "engine/core/EngineContext.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

// Points at the running test's list. The destructors below write through it unchecked, so it must
// be set before any of these objects is destroyed.
std::vector<std::string>* g_gone = nullptr;

// Writes its name to the list on destruction, so the order of the entries is the order of
// teardown.
struct Noted {
    explicit Noted(std::string name) : name(std::move(name)) {}
    ~Noted() { g_gone->push_back(name); }
    std::string name;
};
struct First : Noted {
    First() : Noted("first singleton") {}
};
struct Second : Noted {
    Second() : Noted("second singleton") {}
};

class NotingNode : public Node {
public:
    ~NotingNode() override { g_gone->push_back("scene node"); }
};

TEST(EngineContextTest, TeardownReleasesScenesThenSingletonsInReverseOrder) {
    std::vector<std::string> gone;
    g_gone = &gone;
    {
        EngineContext context;
        // Made before Second and so expected to go after it: a later singleton may rely on an
        // earlier one, right into its own destructor.
        First& first = context.singleton<First>();
        context.singleton<Second>();
        EXPECT_EQ(&first, &context.singleton<First>()) << "made once";
        Scene* scene = Scene::create();
        scene->addChild(createAutoreleased<NotingNode>());
        Director::getInstance()->startWith(scene);
        // After a whole frame the node is held by its scene alone, so its entry in the list marks
        // the moment the scene is released.
        Director::getInstance()->runFrame(1.0f / 60);
        EXPECT_TRUE(gone.empty());
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"scene node", "second singleton", "first singleton"}));
    EXPECT_FALSE(EngineContext::exists());
    // The list is local to this test, so the pointer must not outlive it.
    g_gone = nullptr;
}

TEST(EngineContextTest, WorkersAreWaitedForBeforeTheContextGoes) {
    for (bool quiet : {false, true}) {
        // Shared with the worker, so the flag stays valid for whichever of the two ends last.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        {
            EngineContext context;
            auto work = [finished] {
                // Long enough that the block normally ends while the worker still sleeps. The
                // context's destructor then has to wait, or current() on the next line would find
                // no context.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                // Still there for the worker: the context has not gone yet.
                EngineContext::current().scheduler().queueOnMainThread([] {});
                finished->store(true);
            };
            if (quiet) {
                context.workers().startQuietly(work);
                // Returns true although the work has hardly begun, because quiet work is left out
                // of the wait. Its end is awaited by the destructor instead.
                EXPECT_TRUE(context.workers().waitForAll(0)) << "a frame does not wait for quiet work";
            } else {
                context.workers().startDetached(work);
            }
        }
        EXPECT_TRUE(finished->load()) << (quiet ? "quiet" : "detached");
    }
}

// A burst of quiet work shares a few threads, and all of it runs, what was
// still queued included, before the workers go.
TEST(EngineContextTest, QuietWorkSharesAFewThreadsAndAllOfItRuns) {
    // Guards `threads`, which the workers fill at the same time.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> done{0};
    {
        // The inner block matters: its end destroys the workers, which finishes the queued work
        // and makes the results below final.
        BackgroundWorkers workers;
        for (int i = 0; i < 40; ++i)
            workers.startQuietly([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
                ++done;
            });
        EXPECT_TRUE(workers.waitForAll(0));
    }
    EXPECT_EQ(done.load(), 40);
    EXPECT_GE(threads.size(), 1u);
    // Forty calls on four threads at most: quiet work is queued for a small pool and does not get
    // a thread for each call.
    EXPECT_LE(threads.size(), 4u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// Each worker thread, detached or quiet, runs the platform's clean-up once as
// it ends (SDL's per-thread error text would leak otherwise), and only after
// its work.
TEST(EngineContextTest, EveryWorkerThreadEndsWithThePlatformsCleanUp) {
    // Each thread moves from kNothing to kWorked at its first work and to kCleanedUp at its end.
    // Since the variable is per thread, work and clean-up can be matched without knowing which
    // thread ran what.
    enum Stage { kNothing, kWorked, kCleanedUp };
    static thread_local Stage t_stage = kNothing;  // fresh on every thread
    std::atomic<int> threadsThatWorked{0}, cleanedAfterWork{0}, cleanUps{0};
    std::atomic<bool> workAfterCleanUp{false};
    {
        BackgroundWorkers workers;
        // Set before any work is started, so that it is in place for each thread made below.
        workers.setThreadEnd([&] {
            ++cleanUps;
            if (t_stage == kWorked) ++cleanedAfterWork;
            t_stage = kCleanedUp;
        });
        auto work = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (t_stage == kCleanedUp) workAfterCleanUp = true;
            // Counts a thread at its first work only, so a quiet thread that takes ten calls still
            // adds one.
            if (t_stage == kNothing) ++threadsThatWorked;
            t_stage = kWorked;
        };
        for (int i = 0; i < 3; ++i) workers.startDetached(work);
        for (int i = 0; i < 20; ++i) workers.startQuietly(work);
        EXPECT_TRUE(workers.waitForAll(10));
    }
    EXPECT_GE(threadsThatWorked.load(), 4);  // three detached, one quiet at least
    // Equal counts mean that no working thread missed its clean-up and none ran it twice after
    // work.
    EXPECT_EQ(cleanedAfterWork.load(), threadsThatWorked.load());
    EXPECT_LE(cleanUps.load(), threadsThatWorked.load() + 4) << "a quiet thread that got no work may clean up too";
    EXPECT_FALSE(workAfterCleanUp.load());
    EXPECT_EQ(t_stage, kNothing) << "the main thread is no worker";
}

TEST(EngineContextTest, HeadlessStepLandsWhatAWorkerHandsOverInTheNextFrame) {
    // With no delay the worker may be done before the first frame starts; with 30 ms it may still
    // sleep by then. Both must give the same frame.
    for (int delayMs : {0, 30}) {
        testsupport::HeadlessEngine engine;
        // Holds back what workers hand over, so it lands at a fixed frame and not whenever the
        // thread happens to finish.
        engine.context().scheduler().holdHandOvers(true);
        long ranInFrame = -1;
        engine.context().workers().startDetached([delayMs, &ranInFrame] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            Director::getInstance()->getScheduler()->queueOnMainThread(
                [&ranInFrame] { ranInFrame = static_cast<long>(Director::getInstance()->getFrameCount()); });
        });
        engine.frame();
        EXPECT_EQ(ranInFrame, -1) << "worker taking " << delayMs << " ms";
        engine.frame();
        // The frame count is 0 during the first frame and 1 during the second, so the work ran in
        // the second, whichever the delay.
        EXPECT_EQ(ranInFrame, 1) << "worker taking " << delayMs << " ms";
    }
}

}  // namespace
