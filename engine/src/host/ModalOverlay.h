#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/Node.h"

namespace engine {

class Label;
class TouchListener;

// A full-window layer for the engine's own overlays (leaderboard, ad
// placeholders) that takes every touch while it is shown and closes on a tap.
// Its fixed-priority listener is registered while the node is running and
// removed when it leaves, so a closed overlay never sees a touch.
class ModalOverlay : public Node {
public:
    static ModalOverlay* create(int touchPriority);
    ~ModalOverlay() override;

    // Called once, just before the overlay removes itself after a tap.
    void setOnClose(std::function<void()> fn) { m_onClose = std::move(fn); }
    // Removes the overlay from its parent; safe inside its own touch handler.
    void close();

    void onEnter() override;
    void onExit() override;
    const char* getTypeName() const override { return "ModalOverlay"; }

    ModalOverlay() = default;
    bool init(int touchPriority);

private:
    void unregister();
    int m_priority = 0;
    TouchListener* m_listener = nullptr;  // retained while registered
    std::shared_ptr<ModalOverlay*> m_self;  // cleared when gone; the listener checks it
    std::function<void()> m_onClose;
};

namespace overlayui {
// The window's width over the 640-unit design width.
float designScale();
// The engine overlay's font, found through the search paths (the bare name
// when it is nowhere, which draws nothing).
std::string fontPath();
Label* makeLabel(const std::string& text, float size, const Color4& color, const Vec2& anchor,
                 const Vec2& position);
// Adds node to the director's overlay, replacing a child of the same name.
void addToOverlay(Node* node, const std::string& name, int z);
Node* findInOverlay(const std::string& name);
void removeFromOverlay(const std::string& name);
}  // namespace overlayui

}  // namespace engine
