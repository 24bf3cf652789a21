#pragma once
#include <string>

namespace engine {

class Node;

// The director's overlay (drawn above every scene) holds the stand-ins for
// the host's views, one child per name.
namespace overlay {

// Adds node under name at z-order z, replacing a child of the same name.
void add(Node* node, const std::string& name, int z);
Node* find(const std::string& name);
// Removes every child of that name; a modal overlay closes without its
// close callback.
void remove(const std::string& name);

}  // namespace overlay
}  // namespace engine
