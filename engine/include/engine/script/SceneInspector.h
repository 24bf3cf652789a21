#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Node;

// Looks at what the director shows: the running scene, then the overlay
// above it.
namespace inspect {

// Nodes that can be seen (visible with all their ancestors), in the order
// they are drawn: the last one is the front-most.
std::vector<Node*> visibleNodesInDrawOrder();
// The front-most visible node for which match is true, or null.
Node* frontMost(const std::function<bool(Node*)>& match);
// The centre of a node's content rectangle in world coordinates.
void worldCentre(const Node* node, float& x, float& y);
// The tree as JSON: {"scene": node, "overlay": node}, each node with type,
// tag, z, x, y (world position of its anchor point), width, height,
// visible, opacity, text (for nodes that show text), image and children.
std::string dumpJson();

}  // namespace inspect
}  // namespace engine
