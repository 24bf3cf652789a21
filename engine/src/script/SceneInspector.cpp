/*
 * Looks into the live scene tree in two ways. One lists the visible nodes from back to front, and
 * frontMost() searches that list from its end. The other writes the tree as JSON, hidden nodes
 * included. Both begin at the director's current scene and its overlay. The node pointers handed
 * out are plain and keep nothing alive, so they hold only as long as the tree keeps the nodes.
 */
#include "engine/script/SceneInspector.h"

#include <cmath>
#include <cstdio>

#include "engine/core/JsonWriter.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace inspect {

namespace {

std::vector<Node*> roots() {
    std::vector<Node*> out;
    Director* d = Director::getInstance();
    if (d->getCurrentScene()) out.push_back(d->getCurrentScene());
    // Last, because the overlay is drawn over the scene. Asking for it creates it when there is
    // none, so it needs no null check.
    out.push_back(d->getOverlay());
    return out;
}

// Same order as drawing: children below zero, the node, the rest.
void collect(Node* node, std::vector<Node*>& out) {
    // Skips the whole subtree, as Node::visit() does. Nodes outside the view or with zero opacity
    // are still listed.
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getDrawOrder() < 0; ++i) collect(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i].get(), out);
}

// Seven significant digits; null for what JSON cannot hold.
std::string number(float v) {
    if (!std::isfinite(v)) return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

void dumpNode(const Node* n, JsonWriter& out) {
    const Node* parent = n->getParent();
    // A position is in the parent's space, so the parent converts it. The result is where the
    // anchor point lies in the world, not the node's corner.
    const Vec2 pos = parent ? parent->toWorldPoint(n->getPosition()) : n->getPosition();
    out.beginObject();
    out.key("type");
    out.string(n->getTypeName());
    out.key("tag");
    out.number(n->getTag());
    out.key("z");
    out.number(n->getDrawOrder());
    out.key("x");
    out.numberText(number(pos.x));
    out.key("y");
    out.numberText(number(pos.y));
    out.key("width");
    // The node's own size, without its scale or that of its ancestors, unlike the world position
    // above.
    out.numberText(number(n->getSize().width));
    out.key("height");
    out.numberText(number(n->getSize().height));
    out.key("visible");
    out.boolean(n->isVisible());
    out.key("opacity");
    out.number(n->getOpacity());
    if (n->showsText()) {
        out.key("text");
        out.string(n->getDisplayedText());
    }
    const std::string image = n->getImageName();
    if (!image.empty()) {
        out.key("image");
        out.string(image);
    }
    out.key("children");
    out.beginArray();
    // getChildren() sorts first, so the array follows draw order, though children below zero also
    // appear inside their parent.
    for (const Ref<Node>& c : n->getChildren()) dumpNode(c.get(), out);
    out.endArray();
    out.endObject();
}

}  // namespace

std::vector<Node*> visibleNodesInDrawOrder() {
    std::vector<Node*> out;
    for (Node* r : roots()) collect(r, out);
    return out;
}

Node* frontMost(const std::function<bool(Node*)>& match) {
    const auto nodes = visibleNodesInDrawOrder();
    // The last node drawn lies in front, so the search runs backwards and stops at the first
    // match.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (match(*it)) return *it;
    return nullptr;
}

void worldCentre(const Node* node, float& x, float& y) {
    const Size& s = node->getSize();
    // Node space starts at the corner whatever the anchor, so a 40x20 node has its centre at (20,
    // 10) before its transforms apply.
    const Vec2 c = node->toWorldPoint(Vec2(s.width / 2, s.height / 2));
    x = c.x;
    y = c.y;
}

std::string dumpJson() {
    Director* d = Director::getInstance();
    JsonWriter out;
    out.beginObject();
    out.key("scene");
    if (d->getCurrentScene())
        dumpNode(d->getCurrentScene(), out);
    else
        out.null();
    out.key("overlay");
    dumpNode(d->getOverlay(), out);
    out.endObject();
    return out.take() + "\n";
}

}  // namespace inspect
}  // namespace engine
