/*
 * Tracks a touch's start, previous and current points; the first location sets all three.
 */
#include "engine/input/Touch.h"

namespace engine {

void Touch::setTouchInfo(int id, const Vec2& location) {
    m_id = id;
    if (!m_started) {
        m_started = true;
        m_start = m_previous = m_location = location;
        return;
    }
    // Must come before m_location is overwritten.
    m_previous = m_location;
    m_location = location;
}

}  // namespace engine
