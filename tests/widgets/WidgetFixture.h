/*
 * Starts a 640 x 1136 headless engine with an empty running scene before each test, and turns
 * short calls into touches sent straight to the Director's dispatcher. Derived fixtures add their
 * widgets to `scene` in their own constructors, which run after this one.
 */
#pragma once
// A headless engine with a running scene, its resources in this folder.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

class WidgetFixture : public ::testing::Test {
protected:
    WidgetFixture() : engine(640, 1136, SOLOCHAIN_TEST_DATA) {
        scene = engine::Scene::create();
        engine::Director::getInstance()->startWith(scene);
        engine.frame();
    }

    engine::TouchDispatcher* touches() { return engine::Director::getInstance()->getTouchDispatcher(); }
    void down(float x, float y, int id = 0) { touches()->touchBegan(id, {x, y}); }
    void move(float x, float y, int id = 0) { touches()->touchMoved(id, {x, y}); }
    void up(float x, float y, int id = 0) { touches()->touchEnded(id, {x, y}); }

    // The game's font, installed into the build's assets.
    static std::string font() { return std::string(SOLOCHAIN_BINARY_DIR) + "/assets/Font/mgenplus-2m-medium.ttf"; }

    // Shares its name with the namespace; `engine::` still finds the namespace because lookup
    // before `::` ignores variables.
    testsupport::HeadlessEngine engine;
    engine::Scene* scene = nullptr;
};
