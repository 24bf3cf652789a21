#pragma once
#include <functional>
#include <memory>

#include "engine/core/Geometry.h"

namespace engine {

class Node;

// One finger (or the mouse). Locations are in world (scene) coordinates, y up.
class Touch {
public:
    int getId() const { return m_id; }
    Vec2 getLocation() const { return m_location; }
    Vec2 getPreviousLocation() const { return m_previous; }
    Vec2 getStartLocation() const { return m_start; }
    void setTouchInfo(int id, const Vec2& location);  // start and previous follow

private:
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
    bool m_started = false;
};

// The event delivered with a touch to one listener.
class TouchEvent {
public:
    // The node the listener was registered for (null for fixed priority).
    Node* getCurrentTarget() const { return m_target; }
    void setCurrentTarget(Node* n) { m_target = n; }

private:
    Node* m_target = nullptr;
};

// One-by-one touch listener. onBegan returning true claims the touch: the
// listener then gets its moves and its end or cancel. A swallowing listener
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

    void setSwallowTouches(bool s) { m_swallow = s; }
    bool isSwallowTouches() const { return m_swallow; }
    void setEnabled(bool e) { m_enabled = e; }
    bool isEnabled() const { return m_enabled; }

private:
    bool m_swallow = false;
    bool m_enabled = true;
};

}  // namespace engine
