/*
 * Checks which frame an Animate action puts on a sprite, step by step, and what the sprite holds
 * once the action ends or is stopped. The fixture starts a headless engine and an empty running
 * scene; each test adds a sprite, starts the action and advances time in exact steps of 0.05 s.
 * After each step shown() turns the sprite's current frame into a number, so a whole run can be
 * compared as one list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CoreTestUtil.h"
#include "engine/actions/Animate.h"
#include "engine/actions/RepeatForever.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"

using namespace engine;
using coretest::step;

namespace {

class AnimateTest : public ::testing::Test {
protected:
    // Members are initialised in the order declared, so the engine is up before runEmptyScene()
    // asks the Director to start a scene.
    testsupport::HeadlessEngine engine;
    Scene* scene = coretest::runEmptyScene();

    std::shared_ptr<SpriteFrame> frame(uint8_t shade) {
        return std::make_shared<SpriteFrame>(Texture::fromImage(Image{1, 1, {shade, shade, shade, 255}}), Rect(0, 0, 1, 1));
    }
    // The index of the sprite's frame in `frames`, -1 for another, -2 for none.
    static int shown(const Sprite* s, const std::vector<std::shared_ptr<SpriteFrame>>& frames) {
        if (!s->getFrame()) return -2;
        // Compares pointers, not pixels: frame() makes a new object at each call, so even an equal
        // shade from another call gives -1.
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i] == s->getFrame()) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(AnimateTest, ShowsFramesInTurnAndRestoresTheOriginalAtTheEnd) {
    const std::vector<std::shared_ptr<SpriteFrame>> frames = {frame(10), frame(20), frame(30)};
    Sprite* sprite = Sprite::create();
    sprite->setFrame(frame(99));
    const std::shared_ptr<SpriteFrame> original = sprite->getFrame();
    scene->addChild(sprite);
    sprite->startAction(Animate::create(std::make_shared<Animation>(frames, 0.1f, true)));

    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        step(0.05f);
        seen.push_back(shown(sprite, frames));
    }
    // Frame i from i * 0.1 s up to (i + 1) * 0.1 s; then the original (-1).
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 2, -1, -1}));
    // The -1 above says no more than "not in the list"; this shows that the very frame set before
    // the action is back.
    EXPECT_EQ(sprite->getFrame(), original);
    EXPECT_EQ(sprite->getRunningActionCount(), 0);
}

TEST_F(AnimateTest, RepeatedForeverItCyclesAndAnEmptySpriteComesBackEmptyWhenStopped) {
    const std::vector<std::shared_ptr<SpriteFrame>> frames = {frame(10), frame(20), frame(30)};
    Sprite* sprite = Sprite::create();
    scene->addChild(sprite);
    Action* spin =
        sprite->startAction(RepeatForever::create(Animate::create(std::make_shared<Animation>(frames, 0.1f, true))));

    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
        step(0.05f);
        seen.push_back(shown(sprite, frames));
    }
    // The sixth step reaches 0.3 s, the end of one run, and already shows frame 0 of the next. A
    // -2 there would mean the empty sprite shows through between runs.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1}));
    sprite->stopAction(spin);
    EXPECT_EQ(shown(sprite, frames), -2);
}

}  // namespace
