#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TestSupport.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchEvent.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include "rules/KMathUtils.h"
#include "rules/KSpriteUtils.h"

namespace {

bool hits(engine::Node* target, engine::Vec2 world) {
    engine::Touch touch;
    touch.setTouchInfo(0, world);
    engine::TouchEvent event;
    event.setTarget(target);
    return KMathUtils::isTouchEvent(&touch, &event);
}

TEST(IsTouchEvent, BorderInsideJustOutsideOutside) {
    testsupport::HeadlessEngine engine;
    engine::Node* parent = engine::Node::create();
    parent->setPosition(100, 200);
    engine::Node* node = engine::Node::create();
    node->setSize(engine::Size(40, 20));
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->setScale(2.0f);
    parent->addChild(node);
    // Node space (0,0)-(40,20) covers world (60,180)-(140,220).
    EXPECT_TRUE(hits(node, {60, 180}));
    EXPECT_TRUE(hits(node, {140, 220}));
    EXPECT_TRUE(hits(node, {100, 220}));
    EXPECT_FALSE(hits(node, {59.9f, 200}));
    EXPECT_FALSE(hits(node, {100, 220.1f}));

    // A quarter turn clockwise: the 80 x 40 box stands upright, 40 x 80,
    // around the same centre.
    node->setRotation(90);
    EXPECT_TRUE(hits(node, {100, 200}));
    EXPECT_TRUE(hits(node, {80.01f, 160.01f}));
    EXPECT_TRUE(hits(node, {119.99f, 239.99f}));
    EXPECT_FALSE(hits(node, {79.9f, 200}));
    EXPECT_FALSE(hits(node, {100, 240.1f}));
    EXPECT_FALSE(hits(node, {130, 200}));  // inside before the turn

    // Squashed to nothing, as a dialog's box is in its first frame: no point
    // is inside, not even the one its origin collapses to.
    parent->setScale(0);
    EXPECT_FALSE(hits(node, {100, 200}));

    engine::TouchEvent noTarget;
    engine::Touch touch;
    EXPECT_FALSE(KMathUtils::isTouchEvent(&touch, &noTarget));
}

TEST(ReplaceTexture, SpriteTakesTheWholeNewImage) {
    testsupport::HeadlessEngine engine;
    const std::vector<uint8_t> small(4 * 4 * 4, 255), large(30 * 10 * 4, 128);
    engine::Sprite* sprite = engine::Sprite::createFromTexture(engine::Texture::fromImage(engine::Image{4, 4, small}));
    sprite->setImageRect(engine::Rect(1, 1, 2, 2));
    const std::shared_ptr<engine::Texture> wide = engine::Texture::fromImage(engine::Image{30, 10, large});

    KSpriteUtils::replaceTexture(sprite, wide);

    EXPECT_EQ(wide, sprite->getTexture());
    EXPECT_EQ(engine::Size(30, 10), sprite->getSize());
    EXPECT_EQ(0, sprite->getImageRect().origin.x);
    EXPECT_EQ(30, sprite->getImageRect().size.width);

    // A missing file leaves the sprite as it was.
    KSpriteUtils::replaceImage(sprite, "no-such-image.png");
    EXPECT_EQ(wide, sprite->getTexture());
}

}  // namespace
