#pragma once

namespace engine {
class Touch;
class TouchEvent;
}

class KMathUtils {
public:
    // Whether the touch lies in the content rectangle of the event's target,
    // edges included.
    static bool isTouchEvent(engine::Touch* touch, engine::TouchEvent* event);
};
