/*
 * Keeps named nodes on the director's overlay, with add clearing a name before it is used again.
 */
#include "engine/host/Overlay.h"

#include "engine/host/ModalOverlay.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {
namespace overlay {

Node* find(const std::string& name) {
    for (const Ref<Node>& child : Director::getInstance()->getOverlay()->getChildren())
        if (child->getName() == name) return child.get();
    return nullptr;
}

void remove(const std::string& name) {
    // Repeats until no child has the name, so duplicates go too.
    while (Node* n = find(name)) {
        if (auto* modal = dynamic_cast<ModalOverlay*>(n)) {
            // Dropped first, so that removal by code does not run the close callback.
            modal->setOnClose(nullptr);
            modal->close();
        } else {
            n->removeFromParent();
        }
    }
}

void add(Node* node, const std::string& name, int z) {
    remove(name);
    node->setName(name);
    Director::getInstance()->getOverlay()->addChild(node, z);
}

}  // namespace overlay
}  // namespace engine
