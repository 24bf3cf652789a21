#include "engine/input/TouchDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Drawing order of a subtree: children below (negative z), the node, the rest.
void collectDrawingOrder(Node* node, std::vector<Node*>& out) {
    const std::vector<Ref<Node>>& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getDrawOrder() < 0; ++i) collectDrawingOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collectDrawingOrder(children[i].get(), out);
}
}  // namespace

TouchDispatcher::~TouchDispatcher() {
    // Moved out first: what the listeners' handlers hold may come back here.
    std::vector<Registration> regs;
    regs.swap(m_registrations);
    m_claims.clear();
}

void TouchDispatcher::addListenerForNode(std::shared_ptr<TouchListener> listener, Node* node) {
    if (!listener || !node || hasListener(listener)) return;
    m_registrations.push_back({std::move(listener), node, 0, false});
}

void TouchDispatcher::addListenerAtPriority(std::shared_ptr<TouchListener> listener, int priority) {
    if (!listener || hasListener(listener)) return;
    m_registrations.push_back({std::move(listener), nullptr, priority, false});
}

void TouchDispatcher::removeListener(const std::shared_ptr<TouchListener>& listener) {
    const TouchListener* gone = listener.get();
    for (auto& r : m_registrations)
        if (!r.removed && r.listener.get() == gone) r.removed = true;
    // A freed listener's address may be reused by a new one, which must not
    // inherit the claims.
    for (auto& claim : m_claims) {
        auto& ls = claim.second;
        ls.erase(std::remove(ls.begin(), ls.end(), gone), ls.end());
    }
    compact();
}

void TouchDispatcher::removeListenersForNode(Node* node) {
    std::vector<TouchListener*> gone;
    for (auto& r : m_registrations)
        if (!r.removed && r.node == node) {
            r.removed = true;
            gone.push_back(r.listener.get());
        }
    if (gone.empty()) return;
    for (auto& claim : m_claims) {
        auto& ls = claim.second;
        ls.erase(std::remove_if(ls.begin(), ls.end(),
                                [&](TouchListener* l) { return std::find(gone.begin(), gone.end(), l) != gone.end(); }),
                 ls.end());
    }
    compact();
}

const TouchDispatcher::Registration* TouchDispatcher::find(const TouchListener* listener) const {
    for (const auto& r : m_registrations)
        if (!r.removed && r.listener.get() == listener) return &r;
    return nullptr;
}

void TouchDispatcher::compact() {
    // While a touch is being delivered the list is walked by position;
    // removed entries are dropped once the outermost delivery ends.
    if (m_dispatching > 0) return;
    std::vector<std::shared_ptr<TouchListener>> released;
    auto keep = std::remove_if(m_registrations.begin(), m_registrations.end(), [&](Registration& r) {
        if (r.removed) released.push_back(std::move(r.listener));
        return r.removed;
    });
    m_registrations.erase(keep, m_registrations.end());
    // Letting go may destroy nodes, which come back here: the list is
    // consistent by now.
    released.clear();
}

std::vector<std::shared_ptr<TouchListener>> TouchDispatcher::listenersInOrder() const {
    std::vector<const Registration*> below, above;
    std::unordered_map<const Node*, std::vector<std::shared_ptr<TouchListener>>> byNode;
    for (const auto& r : m_registrations) {
        if (r.removed || !r.listener->isEnabled()) continue;
        if (r.node)
            byNode[r.node].push_back(r.listener);
        else
            (r.priority < 0 ? below : above).push_back(&r);
    }
    auto byPriority = [](const Registration* x, const Registration* y) { return x->priority < y->priority; };
    std::stable_sort(below.begin(), below.end(), byPriority);
    std::stable_sort(above.begin(), above.end(), byPriority);

    std::vector<std::shared_ptr<TouchListener>> out;
    for (const Registration* r : below) out.push_back(r->listener);
    if (!byNode.empty()) {
        Director* director = Director::getInstance();
        std::vector<Node*> order;
        if (Node* scene = director->getCurrentScene()) collectDrawingOrder(scene, order);
        // The overlay is drawn above the scene, so it comes last here and
        // first once reversed.
        collectDrawingOrder(director->getOverlay(), order);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto found = byNode.find(*it);
            if (found == byNode.end() || !(*it)->isRunning()) continue;
            out.insert(out.end(), found->second.begin(), found->second.end());
        }
    }
    for (const Registration* r : above) out.push_back(r->listener);
    return out;
}

void TouchDispatcher::touchBegan(int id, const Vec2& location) {
    // A new touch with the id of one still active cancels the old one first.
    if (m_touches.count(id)) touchCancelled(id, location);
    Touch& touch = m_touches[id];
    touch = Touch();
    touch.setTouchInfo(id, location);
    m_claims[id].clear();

    ++m_dispatching;
    for (const std::shared_ptr<TouchListener>& held : listenersInOrder()) {
        TouchListener* listener = held.get();
        const Registration* r = find(listener);
        if (!r || !listener->onBegan) continue;  // removed meanwhile
        TouchEvent event;
        event.setTarget(r->node);
        auto began = listener->onBegan;  // the handler may replace itself
        if (!began(&touch, &event)) continue;
        // A listener that went away while claiming gets no more of the
        // touch, but still keeps it from the listeners behind.
        if (find(listener)) m_claims[id].push_back(listener);
        if (listener->isExclusive()) break;
    }
    --m_dispatching;
    compact();
}

void TouchDispatcher::touchMoved(int id, const Vec2& location) { deliver(id, location, Phase::Moved); }

void TouchDispatcher::touchEnded(int id, const Vec2& location) { deliver(id, location, Phase::Ended); }

void TouchDispatcher::touchCancelled(int id, const Vec2& location) { deliver(id, location, Phase::Cancelled); }

void TouchDispatcher::deliver(int id, const Vec2& location, Phase phase) {
    auto touchIt = m_touches.find(id);
    if (touchIt == m_touches.end()) return;  // no touch began with this id
    Touch touch = touchIt->second;
    touch.setTouchInfo(id, location);
    touchIt->second = touch;
    std::vector<TouchListener*> claimed = m_claims[id];
    if (phase != Phase::Moved) {
        m_touches.erase(id);
        m_claims.erase(id);
    }

    ++m_dispatching;
    for (TouchListener* listener : claimed) {
        const Registration* r = find(listener);
        if (!r) continue;
        TouchEvent event;
        event.setTarget(r->node);
        const auto& fn = phase == Phase::Moved ? listener->onMoved
                         : phase == Phase::Ended ? listener->onEnded
                                                 : listener->onCancelled;
        if (fn) {
            // Copied: the handler may reset the listener's own functions.
            auto handler = fn;
            handler(&touch, &event);
        }
    }
    --m_dispatching;
    compact();
}

}  // namespace engine
