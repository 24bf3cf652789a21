#pragma once
#include <memory>
#include <vector>

namespace engine {

class SpriteFrame;

// Frames shown one after the other, each for the same time. One that
// restores the original frame gives the sprite back the frame it had before,
// at the end of each turn. Shared by std::shared_ptr.
class Animation {
public:
    // Null frames are left out.
    Animation(std::vector<std::shared_ptr<SpriteFrame>> frames, float secondsPerFrame,
              bool restoresOriginalFrame = false);

    const std::vector<std::shared_ptr<SpriteFrame>>& frames() const { return m_frames; }
    float secondsPerFrame() const { return m_delay; }
    bool restoresOriginalFrame() const { return m_restore; }
    float duration() const { return m_delay * static_cast<float>(m_frames.size()); }

private:
    std::vector<std::shared_ptr<SpriteFrame>> m_frames;
    float m_delay;
    bool m_restore;
};

}  // namespace engine
