#pragma once
// Shared by the sprites that draw textures.

namespace engine {

class Renderer;
class Texture;
struct Transform;
struct Vec2;
struct Color4;

namespace render {

// The director's content scale factor, 1 when unset.
float contentScale();

// Draws the node-space rectangle (x0, y0)-(x1, y1) with the given texture
// coordinates (bottom-left, bottom-right, top-right, top-left), unless it
// lies wholly outside the view: the software renderer misdraws far-off
// geometry.
void drawRect(Renderer& renderer, const Transform& toWorld, const Texture& texture, float x0, float y0, float x1,
              float y1, const Vec2 uvs[4], const Color4& color);

}  // namespace render
}  // namespace engine
