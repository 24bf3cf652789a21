#pragma once
#include "engine/core/Object.h"

namespace engine {

class Node;

// An action changes its target over time. The action manager steps running
// actions once per frame with the frame's delta time; an action that ends
// inside a frame hands the time left over to the next action of a sequence,
// so timings add up exactly.
class Action : public Object {
public:
    // Called once when the action begins on target.
    virtual void start(Node* target);
    // Advances by dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Ends the action where it stands; the target is forgotten.
    virtual void stop();
    Node* getTarget() const { return m_target; }
    // Total duration in seconds; negative for actions that never end.
    virtual float getDuration() const { return 0; }

protected:
    Node* m_target = nullptr;
};

}  // namespace engine
