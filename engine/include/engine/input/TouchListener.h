#pragma once
#include <functional>
#include <memory>

namespace engine {

class Touch;
class TouchEvent;

// One-by-one touch listener. onBegan returning true claims the touch: the
// listener then gets its moves and its end or cancel. An exclusive listener
// that claims a touch stops it from reaching listeners behind it. Shared by
// its owner and the dispatcher while registered; a handler that holds its
// own listener holds it by a plain pointer, or it would never go.
class TouchListener {
public:
    static std::shared_ptr<TouchListener> create();

    std::function<bool(Touch*, TouchEvent*)> onBegan;
    std::function<void(Touch*, TouchEvent*)> onMoved;
    std::function<void(Touch*, TouchEvent*)> onEnded;
    std::function<void(Touch*, TouchEvent*)> onCancelled;

    void setExclusive(bool s) { m_exclusive = s; }
    bool isExclusive() const { return m_exclusive; }
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }

private:
    bool m_exclusive = false;
    bool m_enabled = true;
};

}  // namespace engine
