/*
 * Holds an animation's frames, its delay per frame and its restore flag.
 */
#include "engine/render/Animation.h"

#include <algorithm>

namespace engine {

Animation::Animation(std::vector<std::shared_ptr<SpriteFrame>> frames, float secondsPerFrame,
                     bool restoresOriginalFrame)
    : m_frames(std::move(frames)), m_delay(secondsPerFrame), m_restore(restoresOriginalFrame) {
    // Null entries are dropped and the rest keep their order; the list may end up empty.
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), nullptr), m_frames.end());
}

}  // namespace engine
