/*
 * Picks the list that scrolling input should move, and how far. A point leads to the front-most
 * node with an area there, then up its parents to a list.
 */
#include "ListScroll.h"

#include "engine/scene/Node.h"
#include "engine/script/SceneInspector.h"
#include "engine/widgets/TableView.h"

namespace listscroll {

namespace {

engine::TableView* listOf(engine::Node* node) {
    for (; node; node = node->getParent())
        if (auto* list = dynamic_cast<engine::TableView*>(node)) return list;
    return nullptr;
}

}  // namespace

engine::TableView* listAt(const engine::Vec2& worldPoint) {
    return listOf(engine::inspect::frontMost([&](engine::Node* node) {
        const engine::Size& size = node->getSize();
        // Plain nodes that only group others have no area of their own.
        return size.width > 0 && size.height > 0 &&
               node->toWorldTransform().applyToRect(engine::Rect(engine::Vec2(), size)).contains(worldPoint);
    }));
}

engine::TableView* frontList() {
    auto* list = dynamic_cast<engine::TableView*>(
        engine::inspect::frontMost([](engine::Node* node) { return dynamic_cast<engine::TableView*>(node) != nullptr; }));
    if (!list) return nullptr;
    float x = 0, y = 0;
    engine::inspect::worldCentre(list, x, y);
    // The front-most list may still lie under a node that is no list, so a hit at its centre must
    // lead back to it.
    return listAt(engine::Vec2(x, y)) == list ? list : nullptr;
}

float wheelStep(float listHeight) { return 0.12f * listHeight; }

// A list 1000 high moves 900, which keeps 100 of the old page in view.
float pageStep(float listHeight) { return 0.9f * listHeight; }

}  // namespace listscroll
