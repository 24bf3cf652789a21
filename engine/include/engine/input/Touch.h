#pragma once
#include "engine/core/Geometry.h"

namespace engine {

// One finger (or the mouse). Points are in world (scene) coordinates, y up.
class Touch {
public:
    int getId() const { return m_id; }
    Vec2 getPoint() const { return m_location; }
    Vec2 getPreviousPoint() const { return m_previous; }
    Vec2 getStartPoint() const { return m_start; }
    void setTouchInfo(int id, const Vec2& location);  // start and previous follow

private:
    int m_id = 0;
    Vec2 m_location, m_previous, m_start;
    bool m_started = false;
};

}  // namespace engine
