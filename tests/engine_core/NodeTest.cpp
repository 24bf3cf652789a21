/*
 * Checks how scene nodes place themselves, draw, enter and leave the scene, and die. Each test
 * starts its own headless engine, so the nodes it builds live in a fresh context. Tests about
 * drawing or clean-up run an empty scene, hang nodes on it and call step to let frames pass before
 * looking at the result. Probe nodes report back through pointers to the test's locals: a list of
 * drawn names and a destruction counter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/MoveBy.h"
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Scene.h"

using namespace engine;
using coretest::ProbeNode;
using coretest::step;

namespace {

// Compares with a tolerance because rotation goes through floating-point sines and cosines, so
// exact equality would fail on rounding.
void expectNear(const Vec2& actual, const Vec2& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

TEST(NodeTest, PositionIsWhereTheAnchorSitsAfterScaleAndRotation) {
    testsupport::HeadlessEngine engine;
    Node* parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2);
    Node* child = Node::create();
    child->setSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 0);
    child->setRotation(90);  // clockwise on screen
    parent->addChild(child);

    // The anchor is half of 40 by 20, so local (20, 10). It sits at (10, 0) in the parent, which
    // gives 100 + 2 * 10 = 120 and 200 + 2 * 0 = 200.
    expectNear(child->toWorldPoint(Vec2(20, 10)), Vec2(120, 200), "the anchor lands on the position");
    // Clockwise by 90 degrees: the node's +x points down the screen.
    expectNear(child->toWorldPoint(Vec2(40, 10)), Vec2(120, 160), "right edge, rotated and scaled");
    expectNear(child->toLocalPoint(Vec2(120, 160)), Vec2(40, 10), "and back");
    // The box is in the parent's space, so the parent's scale plays no part: a quarter turn swaps
    // 40 by 20 into 20 by 40, centred on (10, 0).
    const Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.minX(), 0, 1e-3);
    EXPECT_NEAR(box.minY(), -20, 1e-3);
    EXPECT_NEAR(box.size.width, 20, 1e-3);
    EXPECT_NEAR(box.size.height, 40, 1e-3);

    // The cache follows changes of the node and of its ancestors.
    parent->setPosition(0, 0);
    expectNear(child->toWorldPoint(Vec2(20, 10)), Vec2(20, 0), "after the parent moved");
    parent->setScale(0);
    expectNear(child->toLocalPoint(Vec2(5, 5)), Vec2(0, 0), "a zero scale inverts to nothing, not NaN");
}

TEST(NodeTest, DrawsInZOrderSkipsHiddenAndOffViewNodesButVisitsTheirChildren) {
    testsupport::HeadlessEngine engine(100, 100);
    Scene* scene = coretest::runEmptyScene();
    std::vector<std::string> drawn;
    auto make = [&](const std::string& name, Node* parent, int z, Vec2 at = {10, 10}) {
        ProbeNode* n = ProbeNode::make(name, &drawn);
        n->setSize(Size(10, 10));
        n->setPosition(at);
        parent->addChild(n, z);
        return n;
    };
    ProbeNode* middle = make("middle", scene, 0);
    make("under middle", middle, -1, Vec2(0, 0));
    make("over middle", middle, 0, Vec2(0, 0));
    make("top", scene, 5);
    make("later at 5", scene, 5);  // equal z: later above, so drawn after "top"
    ProbeNode* hidden = make("hidden", scene, 1);
    make("under hidden", hidden, 0, Vec2(0, 0));
    hidden->setVisible(false);
    ProbeNode* far = make("far away", scene, 2, Vec2(100000, 100000));
    // The child's offset cancels the parent's, which puts it at (20, 20) inside the 100 by 100
    // view although its parent is culled.
    make("back in view", far, 0, Vec2(-100000 + 20, -100000 + 20));
    make("below scene", scene, -3);

    step(1.0f / 60);
    // A negative z draws before the parent itself, zero and above after it. Neither the hidden
    // node nor its child appears.
    EXPECT_EQ(drawn, (std::vector<std::string>{"below scene", "under middle", "middle", "over middle", "back in view",
                                               "top", "later at 5"}));
    drawn.clear();
    middle->setDrawOrder(10);
    step(1.0f / 60);
    EXPECT_EQ(drawn.back(), "over middle");
}

TEST(NodeTest, DestroyedNodeTakesItsListenersAndActionsWithIt) {
    testsupport::HeadlessEngine engine;
    Scene* scene = coretest::runEmptyScene();
    int destroyed = 0;
    ProbeNode* n = ProbeNode::make("n", nullptr, &destroyed);
    scene->addChild(n);
    auto listener = TouchListener::create();
    listener->onBegan = [](Touch*, TouchEvent*) { return true; };
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(listener, n);
    // Five seconds outlast the two short steps, so a count of zero below can't come from the
    // action having finished.
    n->startAction(MoveBy::create(5, Vec2(1, 1)));
    step(0.1f);

    n->removeFromParent(false);  // no clean-up asked; the destructor still unhooks it
    step(0.1f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(Director::getInstance()->getTouchDispatcher()->hasListener(listener));
    EXPECT_EQ(Director::getInstance()->getActionManager()->getRunningActionCount(n), 0);
    engine.tap(1, 1);  // nothing left to reach the dead node
}

TEST(NodeTest, EnterAndExitReachTheWholeSubtree) {
    testsupport::HeadlessEngine engine;
    Scene* scene = coretest::runEmptyScene();
    // The Ref keeps the branch, and with it the leaf, alive after removal from the scene.
    const Ref<Node> branch = Node::create();
    Node* leaf = Node::create();
    branch->addChild(leaf);
    EXPECT_FALSE(leaf->isRunning());
    scene->addChild(branch.get());
    EXPECT_TRUE(leaf->isRunning());
    branch->removeFromParent();
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_EQ(branch->getParent(), nullptr);
}

}  // namespace
