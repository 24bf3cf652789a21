#include "engine/render/Animation.h"

#include <algorithm>

namespace engine {

Animation::Animation(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerUnit, bool restoreOriginalFrame)
    : m_frames(std::move(frames)), m_delay(delayPerUnit), m_restore(restoreOriginalFrame) {
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), nullptr), m_frames.end());
}

}  // namespace engine
