/*
 * Reads the live scene tree in two ways: as a flat list of what is drawn, for finding nodes, and
 * as JSON text of the whole tree. The flat list holds the running scene, if there is one, and then
 * the overlay, in draw order, so a search from its end meets the front-most node first. The JSON
 * walk goes through the tree itself and keeps hidden nodes, marked as such. The node pointers
 * handed out are borrowed from the scene.
 */
#include "SceneInspector.h"

#include <cmath>
#include <cstdio>

#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Node.h"

namespace inspect {

namespace {

std::vector<engine::Node*> roots() {
    std::vector<engine::Node*> out;
    engine::Director* d = engine::Director::getInstance();
    if (d->getRunningScene()) out.push_back(d->getRunningScene());
    // The overlay comes after the scene, so its nodes count as in front.
    out.push_back(d->getOverlay());
    return out;
}

// Same order as drawing: children below zero, the node, the rest.
void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    // A hidden node takes its whole subtree out, even children whose own flag says visible.
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on children being sorted by z: with -1, 0 and 2 this loop takes the first, the node
    // follows, and the second loop carries on from the same i.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i], out);
}

std::string number(float v) {
    // JSON has no NaN or infinity. Finite values get seven digits, so 0.1f prints as 0.1.
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

void dumpNode(const engine::Node* n, std::string& out) {
    using engine::EventLog;
    const engine::Node* parent = n->getParent();
    // A node's position is in its parent's space; a root has no parent, so its own is used as it
    // stands.
    const engine::Vec2 pos = parent ? parent->convertToWorldSpace(n->getPosition()) : n->getPosition();
    out += "{\"type\":" + EventLog::jsonString(n->getTypeName());
    out += ",\"tag\":" + std::to_string(n->getTag());
    out += ",\"z\":" + std::to_string(n->getLocalZOrder());
    out += ",\"x\":" + number(pos.x) + ",\"y\":" + number(pos.y);
    out += ",\"width\":" + number(n->getContentSize().width) + ",\"height\":" + number(n->getContentSize().height);
    out += std::string(",\"visible\":") + (n->isVisible() ? "true" : "false");
    out += ",\"opacity\":" + std::to_string(n->getOpacity());
    if (n->showsText()) out += ",\"text\":" + EventLog::jsonString(n->getDisplayedText());
    const std::string image = n->getImageName();
    if (!image.empty()) out += ",\"image\":" + EventLog::jsonString(image);
    out += ",\"children\":[";
    bool first = true;
    for (const engine::Node* c : n->getChildren()) {
        if (!first) out += ",";
        first = false;
        dumpNode(c, out);
    }
    out += "]}";
}

}  // namespace

std::vector<engine::Node*> visibleNodesInDrawOrder() {
    std::vector<engine::Node*> out;
    for (engine::Node* r : roots()) collect(r, out);
    return out;
}

engine::Node* frontMost(const std::function<bool(engine::Node*)>& match) {
    const auto nodes = visibleNodesInDrawOrder();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (match(*it)) return *it;
    return nullptr;
}

void worldCentre(const engine::Node* node, float& x, float& y) {
    const engine::Size& s = node->getContentSize();
    const engine::Vec2 c = node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    x = c.x;
    y = c.y;
}

std::string dumpJson() {
    engine::Director* d = engine::Director::getInstance();
    std::string out = "{\"scene\":";
    if (d->getRunningScene())
        dumpNode(d->getRunningScene(), out);
    else
        out += "null";
    out += ",\"overlay\":";
    dumpNode(d->getOverlay(), out);
    out += "}\n";
    return out;
}

}  // namespace inspect
