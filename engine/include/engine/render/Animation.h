#pragma once
#include <memory>
#include <vector>

namespace engine {

class SpriteFrame;

// Frames shown one after the other, each for the same delay. With
// restoreOriginalFrame the sprite gets back the frame it had before, at the
// end of each turn. Shared by std::shared_ptr.
class Animation {
public:
    // Null frames are left out.
    Animation(std::vector<std::shared_ptr<SpriteFrame>> frames, float delayPerUnit, bool restoreOriginalFrame = false);

    const std::vector<std::shared_ptr<SpriteFrame>>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delay; }
    bool getRestoreOriginalFrame() const { return m_restore; }
    float getDuration() const { return m_delay * static_cast<float>(m_frames.size()); }

private:
    std::vector<std::shared_ptr<SpriteFrame>> m_frames;
    float m_delay;
    bool m_restore;
};

}  // namespace engine
