/*
 * Fills a node's rectangle with one colour. init() splits the colour into the node's colour and
 * opacity and takes the director's scene size; draw() joins the two again, so later changes to
 * either take effect.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

ColorLayer* ColorLayer::create(const Color4& color) {
    auto* layer = new ColorLayer();
    if (!layer->init(color)) {
        // Not yet in the autorelease pool, so it is deleted directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ColorLayer::init(const Color4& color) {
    setColor(Color3(color.r, color.g, color.b));
    setOpacity(color.a);
    setSize(Director::getInstance()->getSceneSize());
    return true;
}

void ColorLayer::draw(Renderer& renderer, const Transform& nodeToWorld) {
    const Size& s = getSize();
    if (s.width <= 0 || s.height <= 0 || getOpacity() == 0) return;
    const Vec2 corners[4] = {nodeToWorld.apply({0, 0}), nodeToWorld.apply({s.width, 0}),
                             nodeToWorld.apply({s.width, s.height}), nodeToWorld.apply({0, s.height})};
    renderer.drawSolidQuad(corners, Color4(getColor(), getOpacity()));
}

}  // namespace engine
