#pragma once
#include "engine/core/Geometry.h"

namespace engine {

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

}  // namespace engine
