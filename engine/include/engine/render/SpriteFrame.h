#pragma once
#include <memory>

#include "engine/core/Geometry.h"

namespace engine {

class Texture;

// A rectangle of a texture (texture pixels, origin top-left), possibly packed
// turned a quarter clockwise, with the offset of its trimmed image and the
// size it had before trimming. Shared by std::shared_ptr.
class SpriteFrame {
public:
    // texture must not be null. An original size of zero is the rectangle's.
    SpriteFrame(std::shared_ptr<Texture> texture, const Rect& rectInPixels, bool rotated = false,
                const Vec2& offsetInPixels = {}, const Size& originalSizeInPixels = {});

    // All in texture pixels.
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }
    bool isRotated() const { return m_rotated; }
    const Vec2& offset() const { return m_offset; }
    const Size& originalSize() const { return m_original; }

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_rect;
    bool m_rotated;
    Vec2 m_offset;
    Size m_original;
};

}  // namespace engine
