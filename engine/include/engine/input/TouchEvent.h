#pragma once

namespace engine {

class Node;

// The event delivered with a touch to one listener.
class TouchEvent {
public:
    // The node the listener was registered for (null for fixed priority).
    Node* getCurrentTarget() const { return m_target; }
    void setCurrentTarget(Node* n) { m_target = n; }

private:
    Node* m_target = nullptr;
};

}  // namespace engine
