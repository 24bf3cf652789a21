#pragma once
#include <memory>
#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class TouchListener;

// A window-wide layer for what stands in for the host's own views (a
// leaderboard, an interstitial ad) above the game: it takes every touch
// while it is shown, ahead of the game's listeners, and closes on a tap.
// Its listener is registered while the node is running, so a closed
// overlay never sees a touch.
class ModalOverlay : public Node {
public:
    // touchPriority: a fixed priority below the game's (negative).
    static ModalOverlay* create(int touchPriority);
    ~ModalOverlay() override;

    // Called once, just before the overlay removes itself after a tap.
    void setOnClose(std::function<void()> fn) { m_onClose = std::move(fn); }
    // Removes the overlay from its parent; safe inside its own touch handler.
    void close();

    void onAttached() override;
    void onDetached() override;
    const char* getTypeName() const override { return "ModalOverlay"; }

    ModalOverlay() = default;
    using Node::init;
    bool init(int touchPriority);

private:
    void unregister();
    int m_priority = 0;
    std::shared_ptr<TouchListener> m_listener;  // while registered
    bool m_closed = false;
    std::function<void()> m_onClose;
};

}  // namespace engine
