/*
 * Drives node actions through a headless engine and checks where the nodes stand after chosen
 * amounts of time. A test usually puts a node into the running scene, starts one or more actions
 * on it, advances the engine with step, and reads position, visibility, opacity or the count of
 * running actions. Time moves only through step, so the frame lengths are part of each test and
 * the expected values follow from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunction.h"
#include "engine/actions/Delay.h"
#include "engine/actions/EaseBackOut.h"
#include "engine/actions/EaseBounceOut.h"
#include "engine/actions/EaseOut.h"
#include "engine/actions/Easing.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Parallel.h"
#include "engine/actions/RemoveFromParent.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TimedAction.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"

using namespace engine;
using coretest::step;

namespace {

class ActionTest : public ::testing::Test {
protected:
    // Declared before scene because members are initialised in this order, and making and running
    // a scene needs the engine to exist.
    testsupport::HeadlessEngine engine;
    Scene* scene = coretest::runEmptyScene();

    // The scene keeps the node alive once it is added; the returned pointer is borrowed and must
    // not be used after the node has been removed.
    Node* addNode(Vec2 at = {}) {
        Node* n = Node::create();
        n->setPosition(at);
        scene->addChild(n);
        return n;
    }
};

// wrap builds the easing around a move made for that case, so no action object is shared between
// cases.
struct EaseCase {
    const char* name;
    std::function<Action*(TimedAction*)> wrap;
    float t;
    float expected;  // eased progress at t
};

// Each easing is checked through the move it drives: a 100-unit move over
// 1 s, stepped once to time t.
TEST_F(ActionTest, EasingsRemapProgressOfTheMoveTheyWrap) {
    // The ease-out values follow t to the power 1 / rate: the square root of 0.25 is 0.5, and so
    // is the cube root of 0.125. The first bounce arc is 7.5625 t², which gives 0.3025 at 0.2.
    // Back-out goes past 1 half-way, so its node stands at about 108.77 before it returns to 100.
    const std::vector<EaseCase> cases = {
        {"out(2) 0.25", [](TimedAction* a) { return EaseOut::create(a, 2); }, 0.25f, 0.5f},
        {"out(2) 0.5", [](TimedAction* a) { return EaseOut::create(a, 2); }, 0.5f, 0.70710678f},
        {"out(3) 0.125", [](TimedAction* a) { return EaseOut::create(a, 3); }, 0.125f, 0.5f},
        {"out(2) end", [](TimedAction* a) { return EaseOut::create(a, 2); }, 1.0f, 1.0f},
        {"back-out 0.5 overshoots", [](TimedAction* a) { return EaseBackOut::create(a); }, 0.5f, 1.0876975f},
        {"back-out 0.1", [](TimedAction* a) { return EaseBackOut::create(a); }, 0.1f, 0.40882798f},
        {"back-out end", [](TimedAction* a) { return EaseBackOut::create(a); }, 1.0f, 1.0f},
        {"bounce-out first arc", [](TimedAction* a) { return EaseBounceOut::create(a); }, 0.2f, 0.3025f},
        {"bounce-out second arc", [](TimedAction* a) { return EaseBounceOut::create(a); }, 0.5f, 0.765625f},
        {"bounce-out third arc", [](TimedAction* a) { return EaseBounceOut::create(a); }, 0.8f, 0.94f},
        {"bounce-out last arc", [](TimedAction* a) { return EaseBounceOut::create(a); }, 0.95f, 0.98453125f},
        {"bounce-out end", [](TimedAction* a) { return EaseBounceOut::create(a); }, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        Node* n = addNode();
        n->startAction(c.wrap(MoveBy::create(1.0f, Vec2(100, 0))));
        step(c.t);
        EXPECT_NEAR(n->getPositionX(), 100 * c.expected, 1e-3) << c.name;
        n->removeFromParent();
    }
}

// time counts from the start of the action, not from the sample before, and calls is the running
// total of callbacks by then.
struct Sample {
    float time;
    Vec2 position;
    int calls;
};

// make receives the counter by reference and its callbacks keep that reference, so the counter has
// to live as long as the action can run.
struct CompositeCase {
    const char* name;
    std::function<Action*(int& calls)> make;
    std::vector<Sample> samples;
};

// EaseOut(rate 2) maps time 1/16, 1/4, 9/16 and 1 to progress 1/4, 1/2, 3/4
// and 1: each composite must stand where its own timeline has it then.
TEST_F(ActionTest, AnEasingOverACompositeRemapsTheTimeOfEveryPart) {
    const std::vector<CompositeCase> cases = {
        {"sequence",
         [](int& calls) {
             // At 1/4 s the progress is exactly 1/2, the border between the two moves, and the
             // callback there must already have run. At 9/16 s the progress is 3/4: the first move
             // is complete and the second half done, giving (100, 50).
             return EaseOut::create(Sequence::create({MoveBy::create(0.5f, Vec2(100, 0)),
                                                      CallFunction::create([&calls] { ++calls; }),
                                                      MoveBy::create(0.5f, Vec2(0, 100))}),
                                    2);
         },
         {{0.0625f, {50, 0}, 0}, {0.25f, {100, 0}, 1}, {0.5625f, {100, 50}, 1}, {1.0f, {100, 100}, 1}}},
        {"parallel",
         [](int&) {
             // The parts keep their own lengths under the easing. At 1/16 s the eased time is 0.25
             // s, which is a quarter of the long move but half of the short one, hence (25, 50).
             return EaseOut::create(
                 Parallel::create({MoveBy::create(1.0f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))}), 2);
         },
         {{0.0625f, {25, 50}, 0}, {0.25f, {50, 100}, 0}, {0.5625f, {75, 100}, 0}, {1.0f, {100, 100}, 0}}},
        {"repeat",
         [](int&) { return EaseOut::create(Repeat::create(MoveBy::create(0.25f, Vec2(10, 0)), 4), 2); },
         {{0.0625f, {10, 0}, 0}, {0.25f, {20, 0}, 0}, {0.5625f, {30, 0}, 0}, {1.0f, {40, 0}, 0}}},
        {"repeated instant action, all turns at once",
         [](int& calls) { return EaseOut::create(Repeat::create(CallFunction::create([&calls] { ++calls; }), 3), 2); },
         {{0.0625f, {0, 0}, 3}}},
    };
    for (const auto& c : cases) {
        Node* n = addNode();
        int calls = 0;
        n->startAction(c.make(calls));
        float now = 0;
        for (const Sample& s : c.samples) {
            // step takes the length of a frame, so the absolute sample times are turned into
            // differences.
            step(s.time - now);
            now = s.time;
            EXPECT_NEAR(n->getPositionX(), s.position.x, 1e-3) << c.name << " at " << now;
            EXPECT_NEAR(n->getPositionY(), s.position.y, 1e-3) << c.name << " at " << now;
            EXPECT_EQ(calls, s.calls) << c.name << " at " << now;
        }
        // A finished action must leave its node by itself. The repeated callback takes no time at
        // all, so it is already gone after its single sample.
        EXPECT_EQ(n->getRunningActionCount(), 0) << c.name;
        n->removeFromParent();
    }
}

// Back-out overshoots and bounce-out falls back: a sequence of two moves must
// follow, returning into its first move and out past the end of its last.
TEST_F(ActionTest, AnEasedSequenceFollowsProgressBackwardsAndPastItsEnd) {
    // The factories return Easing rather than Action so that the test can ask the easing itself
    // for its progress.
    const std::vector<std::pair<const char*, std::function<Easing*(TimedAction*)>>> easings = {
        {"back-out", [](TimedAction* a) { return EaseBackOut::create(a); }},
        {"bounce-out", [](TimedAction* a) { return EaseBounceOut::create(a); }},
    };
    for (const auto& e : easings) {
        Node* n = addNode();
        // The node lets go of the action when it finishes, yet ease is still called after the last
        // step. The Ref keeps the easing alive until then.
        Ref<Easing> eased = e.second(Sequence::create({MoveBy::create(0.8f, Vec2(80, 0)), MoveBy::create(0.2f, Vec2(0, 20))}));
        n->startAction(eased.get());
        float now = 0;
        // Bounce-out stands at about 0.97 at 0.375 s and falls to about 0.77 at 0.5 s. That
        // crosses the border at 0.8 backwards, so the second move has to be undone and the first
        // one partly rewound.
        for (float t : {0.25f, 0.375f, 0.5f, 0.75f, 0.875f, 1.0f}) {
            step(t - now);
            now = t;
            // The first move takes progress up to 0.8, the second the rest.
            const float p = eased->ease(t);
            EXPECT_NEAR(n->getPositionX(), 100 * std::min(p, 0.8f), 1e-3) << e.first << " at " << t;
            // Both moves cover 100 units for a whole unit of progress. Back-out reaches about
            // 1.088 at 0.5 s, so y must be about 28.8, beyond the 20 at which the second move
            // ends.
            EXPECT_NEAR(n->getPositionY(), 100 * std::max(0.0f, p - 0.8f), 1e-3) << e.first << " at " << t;
        }
        // The end is compared exactly: rounding from the steps on the way must not remain in the
        // final position.
        EXPECT_EQ(n->getPosition(), Vec2(80, 20)) << e.first;
        n->removeFromParent();
    }
}

TEST_F(ActionTest, SequenceCarriesLeftoverTimeAndRunsInstantActionsOnTheFrameReached) {
    Node* n = addNode();
    std::vector<unsigned long> calledAt;
    // Notes the absolute frame number, so the expected values hold only while no frame has been
    // stepped before this test's own.
    auto mark = [&] { calledAt.push_back(Director::getInstance()->getFrameCount()); };
    Sequence* seq = Sequence::create({Delay::create(0.5f), CallFunction::create(mark), MoveBy::create(0.5f, Vec2(100, 0)),
                                      CallFunction::create(mark)});
    // The callbacks add nothing to the length: 0.5 s of delay and 0.5 s of move.
    EXPECT_FLOAT_EQ(seq->getDuration(), 1.0f);
    n->startAction(seq);

    // 0.3 s frames: the delay ends 0.1 s into frame 2 and the move gets that 0.1 s.
    const std::vector<float> expectedX = {0, 20, 80, 100};
    // Frame 3 reaches 0.9 s, 0.4 s into the move, so x is 80. Frame 4 would reach 1.2 s; the move
    // stops at 100 and the time beyond its end is not used.
    for (size_t frame = 0; frame < expectedX.size(); ++frame) {
        step(0.3f);
        EXPECT_NEAR(n->getPositionX(), expectedX[frame], 1e-3) << "after frame " << frame + 1;
    }
    // Frame counts are read before the frame ends: frames 2 and 4 (counted from 0).
    EXPECT_EQ(calledAt, (std::vector<unsigned long>{1, 3}));
    EXPECT_EQ(n->getRunningActionCount(), 0);
}

TEST_F(ActionTest, SpawnRepeatAndRepeatForeverLastAsLongAsTheirParts) {
    Node* spawned = addNode();
    Parallel* spawn = Parallel::create({MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(1.0f, 2.0f)});
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    spawned->startAction(spawn);

    // The shake: there and back, twice, with a frame time that divides nothing.
    Node* shaken = addNode(Vec2(50, 0));
    Action* there = MoveBy::create(0.25f, Vec2(-10, 0));
    Action* back = MoveBy::create(0.25f, Vec2(10, 0));
    // The same sequence object serves both turns, so it has to start afresh for the second one.
    Repeat* shake = Repeat::create(Sequence::create({there, back}), 2);
    EXPECT_FLOAT_EQ(shake->getDuration(), 1.0f);
    shaken->startAction(shake);

    Node* ticking = addNode();
    int ticks = 0;
    ticking->startAction(RepeatForever::create(Sequence::create({Delay::create(0.25f), CallFunction::create([&] { ++ticks; })})));

    Node* burst = addNode();
    int calls = 0;
    burst->startAction(Repeat::create(CallFunction::create([&] { ++calls; }), 3));

    // Stops just short of the 1 s at which the spawn and the shake end. The ticks so far fell at
    // 0.25, 0.5 and 0.75 s.
    step(0.07f, 14);  // 0.98 s
    EXPECT_EQ(calls, 3) << "an instant action repeated runs all its turns in one frame";
    EXPECT_EQ(spawned->getRunningActionCount(), 1);
    EXPECT_EQ(shaken->getRunningActionCount(), 1);
    EXPECT_NEAR(spawned->getPositionX(), 10, 1e-4) << "the shorter part of the spawn has finished";
    EXPECT_EQ(ticks, 3);

    step(0.07f);  // 1.05 s
    EXPECT_EQ(spawned->getRunningActionCount(), 0);
    EXPECT_EQ(shaken->getRunningActionCount(), 0);
    EXPECT_FLOAT_EQ(spawned->getScaleX(), 2.0f);
    // The two opposite moves cancel out although no frame ended exactly at a turning point, so the
    // time beyond each turn must have been passed on to the next move.
    EXPECT_NEAR(shaken->getPositionX(), 50, 1e-4) << "the shake ends where it began";

    // The fourth tick came at 1 s, during the step before. These four frames add the ones at 1.25,
    // 1.5, 1.75 and 2 s, and the action is still running because it has no end.
    step(0.25f, 4);  // 2.05 s
    EXPECT_EQ(ticks, 8);
    EXPECT_EQ(ticking->getRunningActionCount(), 1);
}

TEST_F(ActionTest, SixtyFramesASecondMeetRoundDeadlinesOnTheirFrame) {
    // Float frame times add up a little short; 135 frames must still be 2.25 s.
    Node* n = addNode();
    bool fired = false;
    n->startAction(Sequence::create({Delay::create(2.25f), CallFunction::create([&] { fired = true; })}));
    // 134 frames are about 2.233 s, one frame before the deadline. The two checks together allow
    // the callback on frame 135 and on no other.
    step(1.0f / 60.0f, 134);
    EXPECT_FALSE(fired);
    step(1.0f / 60.0f);
    EXPECT_TRUE(fired);
}

// Each move adds its own share to the position instead of setting it, so two moves on one node do
// not cancel each other.
TEST_F(ActionTest, MovesRunningTogetherAddUp) {
    Node* n = addNode();
    n->startAction(MoveBy::create(1.0f, Vec2(100, 0)));
    n->startAction(MoveBy::create(1.0f, Vec2(0, 50)));
    step(0.25f, 2);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 25, 1e-4);
    step(0.25f, 2);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 50, 1e-4);
}

TEST_F(ActionTest, MoveToTakesItsDistanceFromWhereTheNodeStandsWhenItBegins) {
    // A bob up and down for ever, and after 0.5 s a move to (100, 0).
    Node* n = addNode();
    n->startAction(RepeatForever::create(
        Sequence::create({MoveBy::create(1.0f, Vec2(0, 10)), MoveBy::create(1.0f, Vec2(0, -10))})));
    // The distance is taken when the delay ends, not when the sequence is made: from (0, 5) to
    // (100, 0) is (100, -5). At 1 s that gives y = 5 - 2.5 + 5 = 7.5.
    n->startAction(Sequence::create({Delay::create(0.5f), MoveTo::create(1.0f, Vec2(100, 0))}));

    step(0.25f, 2);  // 0.5 s: the bob has lifted it by 5; the move-to starts from (0, 5)
    EXPECT_NEAR(n->getPositionY(), 5, 1e-4);
    step(0.25f, 2);  // 1.0 s: half of (100, -5), plus the bob's +5 since 0.5 s
    EXPECT_NEAR(n->getPositionX(), 50, 1e-4);
    EXPECT_NEAR(n->getPositionY(), 7.5f, 1e-4);
    step(0.25f, 2);  // 1.5 s: at its stop, the bob back where it was at 0.5 s
    EXPECT_NEAR(n->getPositionX(), 100, 1e-4);
    // The target height is met here because the bob's rise and fall since 0.5 s add up to nothing.
    // The move does not hold the node there: the bob takes it on to -5.
    EXPECT_NEAR(n->getPositionY(), 0, 1e-4);
    step(0.25f, 2);  // 2.0 s: only the bob moves it now
    EXPECT_NEAR(n->getPositionX(), 100, 1e-4);
    EXPECT_NEAR(n->getPositionY(), -5, 1e-4);
}

TEST_F(ActionTest, BlinkTogglesAndRestoresVisibility) {
    Node* n = addNode();
    n->startAction(Blink::create(1.0f, 2));
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        // Two blinks in 1 s take 0.5 s each, so the node changes every 0.25 s. The samples at 0.2,
        // 0.4, 0.6 and 0.8 s fall clear of the changes.
        step(0.2f);
        seen.push_back(n->isVisible());
    }
    // Each blink: hidden for its first half, shown for its second.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    step(0.2f);
    EXPECT_TRUE(n->isVisible());

    // Stopped half-way, a hidden node is shown again.
    Node* hidden = addNode();
    // startAction returns the action it was given, which is the handle stopAction needs. A single
    // blink hides the node for its first 0.5 s, so at 0.2 s it is stopped while hidden.
    Action* blink = hidden->startAction(Blink::create(1.0f, 1));
    step(0.2f);
    ASSERT_FALSE(hidden->isVisible());
    hidden->stopAction(blink);
    EXPECT_TRUE(hidden->isVisible());
}

TEST_F(ActionTest, JumpAndFadeEndExactlyWhereTheySay) {
    Node* n = addNode(Vec2(10, 10));
    n->setOpacity(0);
    // The jump has no distance of its own and a height of 40, so the node rises from 10 to 50 and
    // lands where it started.
    n->startAction(JumpBy::create(1.0f, Vec2(0, 0), 40, 1));
    n->startAction(FadeTo::create(1.0f, 200));
    step(0.5f);
    EXPECT_NEAR(n->getPositionY(), 50, 1e-3) << "top of the arc half-way";
    // The fade starts from the opacity the node has, here 0, so half-way to 200 is 100.
    EXPECT_EQ(n->getOpacity(), 100);
    step(0.5f);
    EXPECT_NEAR(n->getPositionY(), 10, 1e-3);
    EXPECT_EQ(n->getOpacity(), 200);
}

TEST_F(ActionTest, ActionsWaitWhileTheirNodeIsOutsideTheRunningScene) {
    // No parent holds this node while it is outside the scene, so the Ref has to keep it alive.
    const Ref<Node> loose = Node::create();
    loose->startAction(MoveBy::create(1.0f, Vec2(100, 0)));
    step(0.5f);
    EXPECT_EQ(loose->getPositionX(), 0) << "not running: paused";
    scene->addChild(loose.get());
    step(0.5f);
    // The half second spent outside the scene is not made up for: the move stands at 50, not at
    // 100.
    EXPECT_NEAR(loose->getPositionX(), 50, 1e-4);

    // Removed without clean-up it keeps its actions (paused); with clean-up they go.
    loose->removeFromParent(false);
    EXPECT_EQ(loose->getRunningActionCount(), 1);
    scene->addChild(loose.get());
    loose->removeFromParent(true);
    EXPECT_EQ(loose->getRunningActionCount(), 0);
}

TEST_F(ActionTest, RemoveFromParentAndCallbacksThatRemoveTheirNodeAreSafe) {
    int destroyed = 0;
    Node* parent = addNode();
    // The probe adds one to destroyed when it goes, which shows that the nodes were really freed
    // and not just detached.
    Node* child = coretest::ProbeNode::make("child", nullptr, &destroyed);
    parent->addChild(child);
    bool after = false;
    child->startAction(Sequence::create({Delay::create(0.1f), RemoveFromParent::create(), CallFunction::create([&] { after = true; })}));

    Node* other = coretest::ProbeNode::make("other", nullptr, &destroyed);
    scene->addChild(other);
    // The callback removes the very node whose sequence is being run, so the engine has to keep
    // both usable until the step is over. The move behind it must not run on a removed node.
    other->startAction(Sequence::create({CallFunction::create([other] { other->removeFromParent(); }),
                                       MoveBy::create(1.0f, Vec2(1, 1))}));
    // One frame covers the whole case: the 0.1 s delay ends inside it, with time left over that
    // would reach the last callback if the sequence were not stopped.
    step(0.2f);
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_FALSE(after) << "the node was cleaned up, its sequence stopped";
    // Another frame, after both nodes are gone, must find no action left that still refers to
    // them.
    step(0.2f);
}

}  // namespace
