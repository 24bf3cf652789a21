#pragma once
#include "engine/actions/TimedAction.h"

namespace engine {

class Animation;
class Object;

// Shows the frames of an animation on a Sprite target, one after the other.
class Animate : public TimedAction {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    void start(Node* target) override;
    void applyProgress(float t) override;
    void stop() override;
    Animation* getAnimation() const { return m_animation; }

private:
    Animation* m_animation = nullptr;
    Object* m_originalFrame = nullptr;  // SpriteFrame, retained
    int m_shown = -1;
};

}  // namespace engine
