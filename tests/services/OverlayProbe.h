#pragma once
// Reading what the engine overlay shows, for the host and ads tests.
#include <string>
#include <vector>

#include "engine/host/Overlay.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

namespace probe {

inline void collectTexts(const engine::Node* node, std::vector<std::string>& out) {
    if (!node->isVisible()) return;
    if (node->showsText()) out.push_back(node->getDisplayedText());
    for (const auto& child : node->getChildren()) collectTexts(child.get(), out);
}

// Texts of the visible labels in the overlay, in drawing order.
inline std::vector<std::string> overlayTexts() {
    std::vector<std::string> out;
    collectTexts(engine::Director::getInstance()->getOverlay(), out);
    return out;
}

inline bool overlayShows(const std::string& text) {
    for (const auto& t : overlayTexts())
        if (t == text) return true;
    return false;
}

inline const engine::Label* findLabel(const engine::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<const engine::Label*>(node))
        if (label->getText() == text) return label;
    for (const auto& child : node->getChildren())
        if (const engine::Label* found = findLabel(child.get(), text)) return found;
    return nullptr;
}

// The overlay's label showing exactly text, or null.
inline const engine::Label* overlayLabel(const std::string& text) {
    return findLabel(engine::Director::getInstance()->getOverlay(), text);
}

inline engine::Node* overlayChild(const std::string& name) { return engine::overlay::find(name); }

// A running scene with one full-window layer that counts the touches that
// reach it.
class CountingScene {
public:
    CountingScene() {
        auto* scene = engine::Scene::create();
        auto* layer = engine::ColorLayer::create(engine::Color4(0, 0, 0, 255));
        scene->addChild(layer);
        auto listener = engine::TouchListener::create();
        listener->setExclusive(true);
        listener->onBegan = [this](engine::Touch*, engine::TouchEvent*) {
            ++touches;
            return true;
        };
        engine::Director::getInstance()->getTouchDispatcher()->addListenerForNode(listener, layer);
        engine::Director::getInstance()->startWith(scene);
    }
    int touches = 0;
};

}  // namespace probe
