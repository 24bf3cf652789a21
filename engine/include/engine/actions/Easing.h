#pragma once
#include "engine/actions/TimedAction.h"
#include "engine/core/Ref.h"

namespace engine {

// Wraps a timed action and remaps its progress; composite actions remap the
// time of all their parts.
class Easing : public TimedAction {
public:
    ~Easing() override;
    void start(Node* target) override;
    void stop() override;
    void applyProgress(float t) override;
    virtual float ease(float t) const = 0;

protected:
    // A new autoreleased T easing inner.
    template <class T>
    static T* wrap(TimedAction* inner) {
        T* easing = new T();
        easing->setInner(inner);
        easing->autorelease();
        return easing;
    }
    void setInner(TimedAction* inner);
    Ref<TimedAction> m_inner;
};

}  // namespace engine
