#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Emptied first: an action's destructor that comes back here finds none.
    std::vector<Entry>().swap(m_entries);
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const auto& e : m_entries)
        if (!e.removed && e.action.get() == action) return;  // already running
    Ref<Action> held(action);
    action->start(target);
    m_entries.push_back({std::move(held), target, false});
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].removed || m_entries[i].action.get() != action) continue;
        m_entries[i].removed = true;
        action->stop();
        break;
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    std::vector<Ref<Action>> stopping;
    for (auto& e : m_entries)
        if (!e.removed && e.target == target) {
            e.removed = true;
            stopping.push_back(e.action);
        }
    // Marked first, so a stop() that reaches back here sees them gone.
    for (const Ref<Action>& a : stopping) a->stop();
    compact();
}

void ActionManager::forgetTarget(Node* target) {
    for (auto& e : m_entries)
        if (e.target == target) e.removed = true;
    compact();
}

int ActionManager::getRunningActionCount(const Node* target) const {
    int n = 0;
    for (const auto& e : m_entries)
        if (!e.removed && e.target == target) ++n;
    return n;
}

int ActionManager::update(float dt) {
    m_updating = true;
    int stepped = 0;
    // Actions added meanwhile start with the next frame.
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i) {
        if (m_entries[i].removed) continue;
        // Held here: the step may remove the action, or the target from the
        // tree (RemoveFromParent, a callback); both stay alive through it.
        const Ref<Action> action = m_entries[i].action;
        Node* target = m_entries[i].target;
        if (!target->isRunning()) continue;
        const Ref<Node> keep(target);
        action->step(dt);
        ++stepped;
        if (!m_entries[i].removed && action->isDone()) {
            m_entries[i].removed = true;
            action->stop();
        }
    }
    m_updating = false;
    compact();
    return stepped;
}

void ActionManager::compact() {
    if (m_updating) return;
    // Released after the table is whole again: the destructors that run may
    // come back here.
    std::vector<Ref<Action>> released;
    auto keep = std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        if (e.removed) released.push_back(e.action);
        return e.removed;
    });
    m_entries.erase(keep, m_entries.end());
}

}  // namespace engine
