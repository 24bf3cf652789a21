/*
 * Feeds made-up touches to the engine's touch dispatcher and checks which listeners it asks, in
 * what order, and which of them get the later phases. The fixture starts a headless engine with an
 * empty running scene, and its helpers hang listeners on nodes or on fixed priorities. Those
 * listeners append their names to one shared list, so most tests compare a whole touch with one
 * expected sequence. The last test uses its own handlers to look at touch points and the event's
 * target.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Scene.h"

using namespace engine;

namespace {

class TouchDispatcherTest : public ::testing::Test {
protected:
    testsupport::HeadlessEngine engine;
    // Declared after the engine, since members are initialised in this order and both pointers
    // come from a running one.
    Scene* scene = coretest::runEmptyScene();
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    std::vector<std::string> asked;

    // A listener that notes each phase it gets; `claims` decides onBegan.
    std::shared_ptr<TouchListener> listen(const std::string& name, bool swallow, bool claims = true) {
        auto l = TouchListener::create();
        l->setExclusive(swallow);
        // The handler captures the fixture, so it may run only while the test lives; name is
        // copied because the caller's string may be a temporary.
        l->onBegan = [this, name, claims](Touch*, TouchEvent*) {
            asked.push_back(name);
            return claims;
        };
        l->onEnded = [this, name](Touch*, TouchEvent*) { asked.push_back(name + ":ended"); };
        return l;
    }
    Node* nodeWithListener(Node* parent, const std::string& name, int z, bool swallow, bool claims = true) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        dispatcher->addListenerForNode(listen(name, swallow, claims), n);
        return n;
    }
    void tap() {
        // Both calls use touch id 0, which ties the end to the listeners that claimed the
        // beginning.
        dispatcher->touchBegan(0, Vec2(10, 10));
        dispatcher->touchEnded(0, Vec2(10, 10));
    }
};

TEST_F(TouchDispatcherTest, AsksFrontMostFirstAndFixedPrioritiesAroundTheScene) {
    // All of these claim without swallowing, so the touch reaches each one. Negative priorities
    // come before the nodes and positive ones after them, ascending, though 5 was added before 2.
    // Among siblings of equal z the later one is in front, hence "same z, later" before "back".
    nodeWithListener(scene, "back", 0, false);
    Node* front = nodeWithListener(scene, "front", 1, false);
    nodeWithListener(front, "below front", -1, false);  // drawn under its parent
    nodeWithListener(scene, "same z, later", 0, false);
    nodeWithListener(Director::getInstance()->getOverlay(), "overlay", 0, false);
    dispatcher->addListenerAtPriority(listen("fixed -1", false), -1);
    dispatcher->addListenerAtPriority(listen("fixed 5", false), 5);
    dispatcher->addListenerAtPriority(listen("fixed 2", false), 2);

    dispatcher->touchBegan(0, Vec2(10, 10));
    EXPECT_EQ(asked, (std::vector<std::string>{"fixed -1", "overlay", "front", "below front", "same z, later", "back",
                                               "fixed 2", "fixed 5"}));
}

TEST_F(TouchDispatcherTest, SwallowingClaimStopsTheTouchAndOnlyClaimersGetItsEnd) {
    nodeWithListener(scene, "back", 0, false);
    nodeWithListener(scene, "swallower", 1, true);
    nodeWithListener(scene, "passes", 2, false);
    // Marked as swallowing but returns false: a refused touch goes on to the next listener, and no
    // end arrives here.
    nodeWithListener(scene, "declines", 3, true, /*claims=*/false);
    tap();
    EXPECT_EQ(asked, (std::vector<std::string>{"declines", "passes", "swallower", "passes:ended", "swallower:ended"}));
}

TEST_F(TouchDispatcherTest, ListenersOfNodesOutsideTheRunningSceneAreNotAsked) {
    // Held by Ref because no running tree owns these nodes; their listeners stay registered
    // throughout the tap.
    const Ref<Node> detached = Node::create();
    dispatcher->addListenerForNode(listen("detached", false), detached.get());
    const Ref<Scene> other = Scene::create();
    nodeWithListener(other.get(), "other scene", 0, false);
    nodeWithListener(scene, "in scene", 0, false);
    tap();
    EXPECT_EQ(asked, (std::vector<std::string>{"in scene", "in scene:ended"}));
}

TEST_F(TouchDispatcherTest, RemovingListenersAndNodesDuringDispatchIsSafe) {
    // From front to back the order is killer (3), self-removing (2), middle (1), back (0), so the
    // killer removes two listeners that are still waiting for the same touch.
    Node* back = nodeWithListener(scene, "back", 0, false);
    Node* middle = nodeWithListener(scene, "middle", 1, false);
    std::shared_ptr<TouchListener> self = listen("self-removing", false);
    // Held weakly by its own handler, or it would hold itself for ever.
    self->onBegan = [this, weak = std::weak_ptr<TouchListener>(self)](Touch*, TouchEvent*) {
        asked.push_back("self-removing");
        dispatcher->removeListener(weak.lock());
        return true;
    };
    Node* front = Node::create();
    scene->addChild(front, 2);
    dispatcher->addListenerForNode(self, front);
    // The top-most one destroys the middle node and removes the back node's listeners.
    std::shared_ptr<TouchListener> killer = listen("killer", false);
    bool killed = false;
    killer->onBegan = [this, middle, back, &killed](Touch*, TouchEvent*) {
        asked.push_back("killer");
        // The second tap calls this handler again, when middle points to a destroyed node; the
        // flag keeps it from being used.
        if (!killed) {
            killed = true;
            middle->removeFromParent();  // its last reference: destroyed now
            dispatcher->removeListenersForNode(back);
        }
        return true;
    };
    Node* top = Node::create();
    scene->addChild(top, 3);
    dispatcher->addListenerForNode(killer, top);
    // Without the drain the pool would still hold middle, and removing it from its parent would
    // not destroy it during the dispatch.
    AutoreleasePool::drain();  // the tree and the dispatcher hold the only references

    tap();
    // The self-removing listener claimed the touch but was gone before its end, so only the killer
    // gets one.
    EXPECT_EQ(asked, (std::vector<std::string>{"killer", "self-removing", "killer:ended"}));
    EXPECT_FALSE(dispatcher->hasListener(self));
    asked.clear();
    tap();
    EXPECT_EQ(asked, (std::vector<std::string>{"killer", "killer:ended"}));
}

TEST_F(TouchDispatcherTest, ClaimerFollowsItsTouchWithWorldLocations) {
    Node* n = Node::create();
    scene->addChild(n);
    auto l = TouchListener::create();
    std::vector<Vec2> seen;
    Vec2 start;
    Node* target = nullptr;
    l->onBegan = [&](Touch* t, TouchEvent* e) {
        seen.push_back(t->getPoint());
        target = e->getTarget();
        return true;
    };
    // Stores the step, not the place: from (10, 20) to (15, 18) gives (5, -2).
    l->onMoved = [&](Touch* t, TouchEvent*) { seen.push_back(t->getPoint() - t->getPreviousPoint()); };
    l->onCancelled = [&](Touch* t, TouchEvent*) { start = t->getStartPoint(); };
    dispatcher->addListenerForNode(l, n);
    dispatcher->touchBegan(3, Vec2(10, 20));
    dispatcher->touchMoved(3, Vec2(15, 18));
    dispatcher->touchCancelled(3, Vec2(15, 18));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], Vec2(10, 20));
    EXPECT_EQ(seen[1], Vec2(5, -2));
    EXPECT_EQ(start, Vec2(10, 20));
    EXPECT_EQ(target, n);
}

}  // namespace
