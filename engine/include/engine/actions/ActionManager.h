#pragma once
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;

// Owns (retains) running actions, grouped by target. Actions of a target
// that is not running (not in the running scene) are paused.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    int getRunningActionCount(const Node* target) const;
    // For a target being destroyed: drops its actions without stopping them
    // (stop() would reach into the half-destroyed node).
    void forgetTarget(Node* target);
    // Steps every action of running targets by dt; finished actions are
    // removed. Safe against actions that add or remove actions meanwhile.
    // Returns how many actions stepped.
    int update(float dt);

private:
    struct Entry {
        Ref<Action> action;
        Node* target;  // not held: a node's actions go when it goes
        bool removed;
    };
    void compact();
    std::vector<Entry> m_entries;
    bool m_updating = false;
};

}  // namespace engine
