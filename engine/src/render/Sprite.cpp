#include "engine/Sprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

namespace engine {

namespace {

float contentScale() {
    float f = Director::getInstance()->getContentScaleFactor();
    return f > 0 ? f : 1.0f;
}

// Draws the node-space rectangle (x0, y0)-(x1, y1) with the given texture
// coordinates (bottom-left, bottom-right, top-right, top-left), unless it
// lies wholly outside the view: the software renderer misdraws far-off
// geometry.
void drawRect(Renderer& renderer, const Transform& toWorld, Texture* texture, float x0, float y0, float x1,
              float y1, const Vec2 uvs[4], const Color4& color) {
    const Vec2 corners[4] = {toWorld.apply({x0, y0}), toWorld.apply({x1, y0}), toWorld.apply({x1, y1}),
                             toWorld.apply({x0, y1})};
    if (!renderer.isVisible(boundingBox(corners))) return;
    renderer.drawTexturedQuad(texture, corners, uvs, color);
}

}  // namespace

// --- Sprite

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() {
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    s->autorelease();
    return s;
}

Sprite* Sprite::create(const std::string& fileName) {
    Sprite* s = create();
    s->setTexture(TextureCache::getInstance()->addImage(fileName));
    s->m_imageName = fileName;
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* s = create();
    s->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName));
    s->m_imageName = frameName;
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

void Sprite::setTexture(Texture* texture) {
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    if (m_frame) {
        m_frame->release();
        m_frame = nullptr;
    }
    m_rotated = false;
    setTextureRect(texture ? Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                  static_cast<float>(texture->getPixelsHigh()))
                           : Rect());
}

void Sprite::setTextureRect(const Rect& rectInPixels) {
    m_rect = rectInPixels;
    const float f = contentScale();
    setContentSize(Size(rectInPixels.size.width / f, rectInPixels.size.height / f));
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        setTexture(nullptr);
        return;
    }
    frame->retain();
    Texture* texture = frame->getTexture();
    texture->retain();
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
    m_texture = texture;
    m_frame = frame;
    m_rotated = frame->isRotated();
    m_rect = frame->getRectInPixels();
    const float f = contentScale();
    const Size& original = frame->getOriginalSizeInPixels();
    setContentSize(Size(original.width / f, original.height / f));
}

void Sprite::draw(Renderer& renderer, const Transform& nodeToWorld) {
    if (!m_texture || m_rect.size.width <= 0 || m_rect.size.height <= 0) return;
    const float f = contentScale();
    const float w = m_rect.size.width, h = m_rect.size.height;
    // A trimmed frame sits inside its original size, moved by its offset (y up).
    float x0 = 0, y0 = 0;
    if (m_frame) {
        const Size& original = m_frame->getOriginalSizeInPixels();
        const Vec2& offset = m_frame->getOffsetInPixels();
        x0 = (original.width - w) / 2 + offset.x;
        y0 = (original.height - h) / 2 + offset.y;
    }
    const float tw = static_cast<float>(m_texture->getPixelsWide());
    const float th = static_cast<float>(m_texture->getPixelsHigh());
    const float rx = m_rect.origin.x, ry = m_rect.origin.y;
    // Texture coordinates of the image's corners: bottom-left, bottom-right, top-right, top-left.
    Vec2 uv[4];
    if (!m_rotated) {
        const float u0 = rx / tw, u1 = (rx + w) / tw, v0 = ry / th, v1 = (ry + h) / th;
        uv[0] = {u0, v1}, uv[1] = {u1, v1}, uv[2] = {u1, v0}, uv[3] = {u0, v0};
    } else {
        // Packed turned a quarter clockwise: the region is h wide and w high,
        // and the image's top-left corner lies at the region's top-right.
        auto at = [&](float px, float py) { return Vec2((rx + px) / tw, (ry + py) / th); };
        uv[0] = at(0, 0), uv[1] = at(0, w), uv[2] = at(h, w), uv[3] = at(h, 0);
    }
    if (m_flipX) std::swap(uv[0], uv[1]), std::swap(uv[2], uv[3]);
    if (m_flipY) std::swap(uv[0], uv[3]), std::swap(uv[1], uv[2]);
    drawRect(renderer, nodeToWorld, m_texture, x0 / f, y0 / f, (x0 + w) / f, (y0 + h) / f, uv,
             Color4(getColor(), getOpacity()));
}

// --- NineSliceSprite

NineSliceSprite::NineSliceSprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

NineSliceSprite::~NineSliceSprite() {
    if (m_texture) m_texture->release();
}

NineSliceSprite* NineSliceSprite::create(const std::string& fileName) {
    auto* s = new NineSliceSprite();
    s->autorelease();
    s->setTexture(TextureCache::getInstance()->addImage(fileName), fileName);
    return s;
}

void NineSliceSprite::setTexture(Texture* texture, const std::string& imageName) {
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
    m_imageName = imageName;
    // A slice that has been given a size keeps it; a new one takes the image's.
    if (getContentSize().width <= 0 && getContentSize().height <= 0) setContentSize(getOriginalSize());
}

Size NineSliceSprite::getOriginalSize() const {
    if (!m_texture) return Size();
    const float f = contentScale();
    return Size(static_cast<float>(m_texture->getPixelsWide()) / f, static_cast<float>(m_texture->getPixelsHigh()) / f);
}

void NineSliceSprite::setInsets(float left, float top, float right, float bottom) {
    m_insets[0] = left;
    m_insets[1] = top;
    m_insets[2] = right;
    m_insets[3] = bottom;
}

void NineSliceSprite::setFlippedX(bool f) { m_flipX = f; }
void NineSliceSprite::setFlippedY(bool f) { m_flipY = f; }

void NineSliceSprite::visit(Renderer& renderer, const Transform& parentToWorld) {
    if (!m_flipX && !m_flipY) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    m_mirrorInDraw = getChildren().empty();
    if (m_mirrorInDraw) {
        // Without children the mirror is drawn by draw() itself, with the
        // slices and texture coordinates swapped: the software rasterizer
        // leaves hairline seams between quads under a mirroring transform.
        // draw() culls each slice, and the mirrored image lies outside the
        // node's own rectangle, so the base's whole-node culling is skipped.
        if (isVisible()) draw(renderer, parentToWorld * getNodeToParentTransform());
        return;
    }
    // Mirror about the anchor in node space, M, and hand the base a parent
    // transform P' with P' * N = P * N * M, so the node and its subtree are
    // drawn mirrored while its position and hit area stay as they are.
    const Transform& toParent = getNodeToParentTransform();
    const Size& size = getContentSize();
    const Vec2 anchor(getAnchorPoint().x * size.width, getAnchorPoint().y * size.height);
    Transform mirror = Transform::translation(anchor.x, anchor.y) *
                       Transform::scaling(m_flipX ? -1.0f : 1.0f, m_flipY ? -1.0f : 1.0f) *
                       Transform::translation(-anchor.x, -anchor.y);
    const float det = toParent.a * toParent.d - toParent.b * toParent.c;
    if (det == 0) return;  // a zero scale shows nothing
    Node::visit(renderer, parentToWorld * toParent * mirror * toParent.inverted());
}

void NineSliceSprite::draw(Renderer& renderer, const Transform& nodeToWorld) {
    if (!m_texture) return;
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float f = contentScale();
    const float tw = static_cast<float>(m_texture->getPixelsWide());
    const float th = static_cast<float>(m_texture->getPixelsHigh());
    // Insets in texture pixels; unset ones are a third of the image.
    const float left = m_insets[0] >= 0 ? m_insets[0] : tw / 3;
    const float top = m_insets[1] >= 0 ? m_insets[1] : th / 3;
    const float right = m_insets[2] >= 0 ? m_insets[2] : tw / 3;
    const float bottom = m_insets[3] >= 0 ? m_insets[3] : th / 3;

    // Corner sizes in scene units, shrunk together when the node is smaller than both.
    float l = left / f, r = right / f, t = top / f, b = bottom / f;
    if (l + r > size.width && l + r > 0) {
        const float k = size.width / (l + r);
        l *= k, r *= k;
    }
    if (t + b > size.height && t + b > 0) {
        const float k = size.height / (t + b);
        t *= k, b *= k;
    }
    float xs[4] = {0, l, size.width - r, size.width};
    float ys[4] = {0, b, size.height - t, size.height};  // y up
    float us[4] = {0, left / tw, (tw - right) / tw, 1};
    float vs[4] = {1, (th - bottom) / th, top / th, 0};  // v down, listed bottom to top
    if (m_mirrorInDraw) {
        // The mirror about the anchor maps the rectangle [0, w] onto
        // [2 a w - w, 2 a w], showing the image reversed.
        const Vec2 a = getAnchorPoint();
        if (m_flipX) {
            const float dx = (2 * a.x - 1) * size.width;
            const float mx[4] = {dx, dx + r, dx + size.width - l, dx + size.width};
            const float mu[4] = {1, (tw - right) / tw, left / tw, 0};
            std::copy(mx, mx + 4, xs), std::copy(mu, mu + 4, us);
        }
        if (m_flipY) {
            const float dy = (2 * a.y - 1) * size.height;
            const float my[4] = {dy, dy + t, dy + size.height - b, dy + size.height};
            const float mv[4] = {0, top / th, (th - bottom) / th, 1};
            std::copy(my, my + 4, ys), std::copy(mv, mv + 4, vs);
        }
    }
    const Color4 color(getColor(), getOpacity());
    for (int row = 0; row < 3; ++row) {
        if (ys[row + 1] <= ys[row]) continue;
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] <= xs[col]) continue;
            const Vec2 uv[4] = {{us[col], vs[row]}, {us[col + 1], vs[row]}, {us[col + 1], vs[row + 1]},
                                {us[col], vs[row + 1]}};
            drawRect(renderer, nodeToWorld, m_texture, xs[col], ys[row], xs[col + 1], ys[row + 1], uv, color);
        }
    }
}

}  // namespace engine
