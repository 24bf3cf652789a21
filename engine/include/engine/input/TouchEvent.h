#pragma once

namespace engine {

class Node;

// The event delivered with a touch to one listener.
class TouchEvent {
public:
    // The node the listener was registered for (null for fixed priority).
    Node* getTarget() const { return m_target; }
    void setTarget(Node* n) { m_target = n; }

private:
    Node* m_target = nullptr;
};

}  // namespace engine
