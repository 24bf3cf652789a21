/*
 * Draws a textured rectangle as a scene node. The setters keep the image rectangle in texture
 * pixels and derive the node's size from it through render::contentScale(). draw() later turns the
 * rectangle, trim offset, rotation and mirroring into four texture coordinates and passes them to
 * render::drawRect(). setTexture() drops a sprite frame set before, while setFrame() takes
 * texture, rectangle and rotation from the frame.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "render/SpriteDrawing.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& fileName) {
    Sprite* s = create();
    // A failed load gives null, and the sprite is returned all the same, with an empty rectangle
    // that draw() skips.
    s->setTexture(TextureCache::getInstance()->load(fileName));
    s->m_imageName = fileName;
    return s;
}

Sprite* Sprite::createFromFrame(const std::string& frameName) {
    Sprite* s = create();
    s->setFrame(SpriteFrameCache::getInstance()->find(frameName));
    s->m_imageName = frameName;
    return s;
}

Sprite* Sprite::createFromTexture(std::shared_ptr<Texture> texture) {
    Sprite* s = create();
    s->setTexture(std::move(texture));
    return s;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    noteChange();
    m_texture = std::move(texture);
    m_frame.reset();
    m_rotated = false;
    setImageRect(m_texture ? Rect(0, 0, static_cast<float>(m_texture->width()), static_cast<float>(m_texture->height()))
                             : Rect());
}

void Sprite::setImageRect(const Rect& rectInPixels) {
    // setSize() reports only a changed size, so a new region as large as the old one would go
    // unnoticed without this call.
    noteChange();
    m_rect = rectInPixels;
    const float f = render::contentScale();
    // A region of 200x100 pixels at scale 2 makes a node of 100x50.
    setSize(Size(rectInPixels.size.width / f, rectInPixels.size.height / f));
}

void Sprite::setFrame(std::shared_ptr<SpriteFrame> frame) {
    if (!frame || !frame->texture()) {
        setTexture(nullptr);
        return;
    }
    noteChange();
    // Read before the move on the next line, which leaves the parameter null.
    m_texture = frame->texture();
    m_frame = std::move(frame);
    m_rotated = m_frame->isRotated();
    m_rect = m_frame->rect();
    const float f = render::contentScale();
    const Size& original = m_frame->originalSize();
    // The untrimmed size, so that trimming moves neither the node's bounds nor its anchor point.
    setSize(Size(original.width / f, original.height / f));
}

void Sprite::draw(Renderer& renderer, const Transform& nodeToWorld) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    const float f = render::contentScale();
    const float w = m_rect.size.width, h = m_rect.size.height;
    // A trimmed frame sits inside its original size, moved by its offset (y up).
    float x0 = 0, y0 = 0;
    if (m_frame) {
        const Size& original = m_frame->originalSize();
        const Vec2& offset = m_frame->offset();
        // With an original width of 100, a trimmed width of 60 and an offset of 5, the image
        // starts at (100 - 60) / 2 + 5 = 25.
        x0 = (original.width - w) / 2 + offset.x;
        y0 = (original.height - h) / 2 + offset.y;
    }
    const float tw = static_cast<float>(m_texture->width());
    const float th = static_cast<float>(m_texture->height());
    const float rx = m_rect.origin.x, ry = m_rect.origin.y;
    // Texture coordinates of the image's corners: bottom-left, bottom-right, top-right, top-left.
    Vec2 uv[4];
    if (!m_rotated) {
        const float u0 = rx / tw, u1 = (rx + w) / tw, v0 = ry / th, v1 = (ry + h) / th;
        // Texture rows run downwards while node y runs up, so the bottom corners take the larger
        // v.
        uv[0] = {u0, v1}, uv[1] = {u1, v1}, uv[2] = {u1, v0}, uv[3] = {u0, v0};
    } else {
        // Packed turned a quarter clockwise: the region is h wide and w high,
        // and the image's top-left corner lies at the region's top-right.
        auto at = [&](float px, float py) { return Vec2((rx + px) / tw, (ry + py) / th); };
        // For a region at (10, 20) with w = 30 and h = 50, the image's top-left is at (60, 20) and
        // its bottom-left at (10, 20).
        uv[0] = at(0, 0), uv[1] = at(0, w), uv[2] = at(h, w), uv[3] = at(h, 0);
    }
    // The coordinates are in image order by now, so the same swaps serve rotated and upright
    // frames.
    if (m_mirrorX) std::swap(uv[0], uv[1]), std::swap(uv[2], uv[3]);
    if (m_mirrorY) std::swap(uv[0], uv[3]), std::swap(uv[1], uv[2]);
    render::drawRect(renderer, nodeToWorld, *m_texture, x0 / f, y0 / f, (x0 + w) / f, (y0 + h) / f, uv,
             Color4(getColor(), getOpacity()));
}

}  // namespace engine
