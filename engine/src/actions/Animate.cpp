#include "engine/actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

Animate* Animate::create(std::shared_ptr<Animation> animation) {
    auto* a = new Animate();
    a->setDuration(animation ? animation->duration() : 0);
    a->m_animation = std::move(animation);
    a->autorelease();
    return a;
}

Animate::~Animate() = default;

void Animate::start(Node* target) {
    TimedAction::start(target);
    // The frame to go back to: what the sprite shows now (possibly none).
    auto* sprite = dynamic_cast<Sprite*>(target);
    m_originalFrame = sprite ? sprite->getFrame() : nullptr;
    m_shown = -1;
}

void Animate::applyProgress(float t) {
    auto* sprite = dynamic_cast<Sprite*>(m_target);
    if (!sprite || !m_animation) return;
    const auto& frames = m_animation->frames();
    if (frames.empty()) return;
    const int count = static_cast<int>(frames.size());
    if (t >= 1) {
        if (m_animation->restoresOriginalFrame()) {
            sprite->setFrame(m_originalFrame);
            m_shown = count;
        } else if (m_shown != count - 1) {
            sprite->setFrame(frames[count - 1]);
            m_shown = count - 1;
        }
        return;
    }
    // Frame i while the elapsed time is in [i * delay, (i + 1) * delay); the
    // slack keeps float frame times from showing a frame one frame too long.
    int index = static_cast<int>(std::floor(t * static_cast<float>(count) + 1e-4f));
    index = std::max(0, std::min(index, count - 1));
    if (index != m_shown) {
        sprite->setFrame(frames[index]);
        m_shown = index;
    }
}

void Animate::stop() {
    // Stopped before the end of a turn: the sprite still gets its frame back.
    if (m_target && m_animation && m_animation->restoresOriginalFrame() && m_shown >= 0 &&
        m_shown < static_cast<int>(m_animation->frames().size())) {
        if (auto* sprite = dynamic_cast<Sprite*>(m_target)) sprite->setFrame(m_originalFrame);
    }
    TimedAction::stop();
}

}  // namespace engine
