/*
 * Places a node-space rectangle in the world and submits it as a textured quad if it may be
 * visible.
 */
#include "render/SpriteDrawing.h"

#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {
namespace render {

float contentScale() {
    const float f = Director::getInstance()->getPixelScale();
    // Callers divide by this, so zero, negative and NaN values become 1.
    return f > 0 ? f : 1.0f;
}

void drawRect(Renderer& renderer, const Transform& toWorld, const Texture& texture, float x0, float y0, float x1,
              float y1, const Vec2 uvs[4], const Color4& color) {
    const Vec2 corners[4] = {toWorld.apply({x0, y0}), toWorld.apply({x1, y0}), toWorld.apply({x1, y1}),
                             toWorld.apply({x0, y1})};
    // The box around the corners is tested, not the turned quad itself.
    if (!renderer.isVisible(boundingBox(corners))) return;
    renderer.drawTexturedQuad(texture, corners, uvs, color);
}

}  // namespace render
}  // namespace engine
