#include "ListScroll.h"

#include <vector>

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

engine::Rect worldRect(const engine::Node* node) {
    return node->toWorldTransform().applyToRect(engine::Rect(engine::Vec2(), node->getSize()));
}

}  // namespace

engine::TableView* listAt(const engine::Vec2& worldPoint) {
    const std::vector<engine::Node*> nodes = engine::inspect::visibleNodesInDrawOrder();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        const engine::Size& size = (*it)->getSize();
        // Plain nodes that only group others have no area of their own.
        if (size.width <= 0 || size.height <= 0 || !worldRect(*it).contains(worldPoint)) continue;
        return listOf(*it);
    }
    return nullptr;
}

engine::TableView* frontList() {
    const std::vector<engine::Node*> nodes = engine::inspect::visibleNodesInDrawOrder();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* list = dynamic_cast<engine::TableView*>(*it);
        if (!list) continue;
        const engine::Rect r = worldRect(list);
        const engine::Vec2 centre(r.minX() + r.size.width / 2, r.minY() + r.size.height / 2);
        return listAt(centre) == list ? list : nullptr;
    }
    return nullptr;
}

float wheelStep(float listHeight) { return 0.12f * listHeight; }

float pageStep(float listHeight) { return 0.9f * listHeight; }

}  // namespace listscroll
