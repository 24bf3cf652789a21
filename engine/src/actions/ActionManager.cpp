#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() {
    std::vector<Entry> entries;
    entries.swap(m_entries);
    for (auto& e : entries) e.action->release();
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    for (const auto& e : m_entries)
        if (!e.removed && e.action == action) return;  // already running
    action->retain();
    action->start(target);
    m_entries.push_back({action, target, false});
}

void ActionManager::removeAction(Action* action) {
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].removed || m_entries[i].action != action) continue;
        m_entries[i].removed = true;
        action->stop();
        break;
    }
    compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    std::vector<Action*> stopping;
    for (auto& e : m_entries)
        if (!e.removed && e.target == target) {
            e.removed = true;
            stopping.push_back(e.action);
        }
    // Marked first, so a stop() that reaches back here sees them gone.
    for (Action* a : stopping) a->stop();
    compact();
}

void ActionManager::forgetTarget(Node* target) {
    for (auto& e : m_entries)
        if (e.target == target) e.removed = true;
    compact();
}

int ActionManager::numberOfRunningActions(const Node* target) const {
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
        Action* action = m_entries[i].action;
        Node* target = m_entries[i].target;
        if (!target->isRunning()) continue;
        // The step may remove the target from the tree (RemoveFromParent, a
        // callback); it stays alive until the step is over.
        target->retain();
        action->step(dt);
        ++stepped;
        if (!m_entries[i].removed && action->isDone()) {
            m_entries[i].removed = true;
            action->stop();
        }
        target->release();
    }
    m_updating = false;
    compact();
    return stepped;
}

void ActionManager::compact() {
    if (m_updating) return;
    std::vector<Action*> released;
    auto keep = std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        if (e.removed) released.push_back(e.action);
        return e.removed;
    });
    m_entries.erase(keep, m_entries.end());
    // Releasing may run destructors that come back here.
    for (Action* a : released) a->release();
}

}  // namespace engine
