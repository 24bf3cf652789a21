#pragma once
#include <memory>

#include "engine/actions/TimedAction.h"

namespace engine {

class Animation;
class SpriteFrame;

// Shows the frames of an animation on a Sprite target, one after the other.
class Animate : public TimedAction {
public:
    static Animate* create(std::shared_ptr<Animation> animation);
    ~Animate() override;
    void start(Node* target) override;
    void applyProgress(float t) override;
    void stop() override;

private:
    std::shared_ptr<Animation> m_animation;
    std::shared_ptr<SpriteFrame> m_originalFrame;  // what the sprite showed before
    int m_shown = -1;
};

}  // namespace engine
