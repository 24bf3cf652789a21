#pragma once
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"

namespace engine {

class Node;
class TouchListener;

// Delivers touches to one-by-one listeners.
//
// Order for a new touch: fixed-priority listeners with priority < 0 (lowest
// first), then scene-graph listeners front-most node first (reverse drawing
// order of the running scene), then fixed priority >= 0. Listeners of nodes
// that are not in the running scene are not asked. The dispatcher shares its
// listeners while they are registered; removing one during dispatch is safe
// (it is asked no more). A node's listeners are removed when the node is
// destroyed.
class TouchDispatcher {
public:
    ~TouchDispatcher();
    void addListenerForNode(std::shared_ptr<TouchListener> listener, Node* node);
    void addListenerAtPriority(std::shared_ptr<TouchListener> listener, int priority);
    void removeListener(const std::shared_ptr<TouchListener>& listener);
    void removeListenersForNode(Node* node);
    bool hasListener(const std::shared_ptr<TouchListener>& listener) const { return find(listener.get()) != nullptr; }

    // World coordinates, y up.
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);

private:
    struct Registration {
        std::shared_ptr<TouchListener> listener;
        Node* node;    // scene-graph priority when set
        int priority;  // fixed priority otherwise
        bool removed;
    };
    enum class Phase { Moved, Ended, Cancelled };
    const Registration* find(const TouchListener* listener) const;
    std::vector<std::shared_ptr<TouchListener>> listenersInOrder() const;
    void deliver(int id, const Vec2& location, Phase phase);
    void compact();

    std::vector<Registration> m_registrations;
    // Claims of active touches: touch id -> listeners in claim order.
    std::map<int, std::vector<TouchListener*>> m_claims;
    std::map<int, Touch> m_touches;
    int m_dispatching = 0;
};

}  // namespace engine
