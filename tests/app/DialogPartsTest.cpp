#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/DialogParts.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

// A modal layer over a node that counts the touches it gets: while the layer
// holds its listener nothing reaches the node; once the listener is removed
// (the pointer cleared, a second removal harmless) touches go through again.
TEST(DialogParts, SwallowingListenerBlocksWhatIsBehindUntilRemoved) {
    testsupport::HeadlessEngine engine;
    auto* director = engine::Director::getInstance();
    auto* dispatcher = director->getTouchDispatcher();
    engine::Scene* scene = engine::Scene::create();
    engine::Node* behind = engine::Node::create();
    engine::Node* modal = engine::Node::create();
    scene->addChild(behind, 0);
    scene->addChild(modal, 1);
    director->startWith(scene);
    engine.frame();

    int reached = 0;
    auto counter = engine::TouchListener::create();
    counter->onBegan = [&reached](engine::Touch*, engine::TouchEvent*) {
        ++reached;
        return true;
    };
    dispatcher->addListenerForNode(counter, behind);

    std::shared_ptr<engine::TouchListener> listener = addExclusiveListener(modal);
    ASSERT_NE(nullptr, listener);
    const std::weak_ptr<engine::TouchListener> watch = listener;
    EXPECT_TRUE(dispatcher->hasListener(listener));
    engine.tap(10, 10);
    engine.tap(300, 900);
    EXPECT_EQ(0, reached) << "a touch got past the modal layer";

    removeListener(listener);
    EXPECT_EQ(nullptr, listener);
    EXPECT_TRUE(watch.expired()) << "nothing holds a removed listener";
    removeListener(listener);
    engine.tap(10, 10);
    EXPECT_EQ(1, reached) << "the removed listener still swallows";
}

}  // namespace
