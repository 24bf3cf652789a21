/*
 * Holds one image's region in a texture with its rotation, trim offset and untrimmed size.
 */
#include "engine/render/SpriteFrame.h"

#include <utility>

namespace engine {

// An original size without two positive sides counts as not given; the region's own size replaces
// it.
SpriteFrame::SpriteFrame(std::shared_ptr<Texture> texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& originalSizeInPixels)
    : m_texture(std::move(texture)),
      m_rect(rectInPixels),
      m_rotated(rotated),
      m_offset(offsetInPixels),
      m_original(originalSizeInPixels.width > 0 && originalSizeInPixels.height > 0 ? originalSizeInPixels
                                                                                   : rectInPixels.size) {}

}  // namespace engine
