#include "engine/render/NineSliceSprite.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "render/SpriteDrawing.h"

namespace engine {

NineSliceSprite::NineSliceSprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

NineSliceSprite::~NineSliceSprite() = default;

NineSliceSprite* NineSliceSprite::create(const std::string& fileName) {
    auto* s = new NineSliceSprite();
    s->autorelease();
    s->setTexture(TextureCache::getInstance()->load(fileName), fileName);
    return s;
}

void NineSliceSprite::setTexture(std::shared_ptr<Texture> texture, const std::string& imageName) {
    noteChange();
    m_texture = std::move(texture);
    m_imageName = imageName;
    // A slice that has been given a size keeps it; a new one takes the image's.
    if (getSize().width <= 0 && getSize().height <= 0) setSize(getImageSize());
}

Size NineSliceSprite::getImageSize() const {
    if (!m_texture) return Size();
    const float f = render::contentScale();
    return Size(static_cast<float>(m_texture->width()) / f, static_cast<float>(m_texture->height()) / f);
}

void NineSliceSprite::setInsets(float left, float top, float right, float bottom) {
    m_insets[0] = left;
    m_insets[1] = top;
    m_insets[2] = right;
    m_insets[3] = bottom;
    noteChange();
}

void NineSliceSprite::visit(Renderer& renderer, const Transform& parentToWorld) {
    if (!m_mirrorX && !m_mirrorY) {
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
        if (isVisible()) draw(renderer, parentToWorld * toParentTransform());
        return;
    }
    // Mirror about the anchor in node space, M, and hand the base a parent
    // transform P' with P' * N = P * N * M, so the node and its subtree are
    // drawn mirrored while its position and hit area stay as they are.
    const Transform& toParent = toParentTransform();
    const Size& size = getSize();
    const Vec2 anchor(getAnchorPoint().x * size.width, getAnchorPoint().y * size.height);
    Transform mirror = Transform::translation(anchor.x, anchor.y) *
                       Transform::scaling(m_mirrorX ? -1.0f : 1.0f, m_mirrorY ? -1.0f : 1.0f) *
                       Transform::translation(-anchor.x, -anchor.y);
    const float det = toParent.a * toParent.d - toParent.b * toParent.c;
    if (det == 0) return;  // a zero scale shows nothing
    Node::visit(renderer, parentToWorld * toParent * mirror * toParent.inverted());
}

void NineSliceSprite::draw(Renderer& renderer, const Transform& nodeToWorld) {
    if (!m_texture) return;
    const Size& size = getSize();
    if (size.width <= 0 || size.height <= 0) return;
    const float f = render::contentScale();
    const float tw = static_cast<float>(m_texture->width());
    const float th = static_cast<float>(m_texture->height());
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
        if (m_mirrorX) {
            const float dx = (2 * a.x - 1) * size.width;
            const float mx[4] = {dx, dx + r, dx + size.width - l, dx + size.width};
            const float mu[4] = {1, (tw - right) / tw, left / tw, 0};
            std::copy(mx, mx + 4, xs), std::copy(mu, mu + 4, us);
        }
        if (m_mirrorY) {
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
            render::drawRect(renderer, nodeToWorld, *m_texture, xs[col], ys[row], xs[col + 1], ys[row + 1], uv, color);
        }
    }
}

}  // namespace engine
