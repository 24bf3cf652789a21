/*
 * Keeps the scene tree, in which parents hold counted references to their children and children
 * point back with plain pointers. Each node caches only its transform to its parent; setters mark
 * it dirty, and visit() multiplies these down the tree while drawing in sorted order. onAttached()
 * and onDetached() carry the running state through a subtree. Actions, timers and touch listeners
 * live in the director's managers, so cleanup() and the destructor must withdraw them there.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
Rect boundsOf(const Transform& t, const Size& size) { return t.applyToRect(Rect(Vec2(), size)); }
}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

Node::~Node() {
    // Nothing may call back into a destroyed node: listeners, actions and
    // timers registered for it go with it.
    Director* director = Director::getInstance();
    if (TouchDispatcher* touches = director->getTouchDispatcher()) touches->removeListenersForNode(this);
    if (ActionManager* actions = director->getActionManager()) actions->forgetTarget(this);
    if (Scheduler* scheduler = director->getScheduler()) scheduler->cancelAll(this);
    std::vector<Ref<Node>> children;
    // Children held elsewhere outlive this node, so their back pointers are cleared before the
    // references are dropped.
    children.swap(m_children);
    for (const Ref<Node>& child : children) child->m_parent = nullptr;
}

// --- tree

void Node::addChild(Node* child, int drawOrder, int tag) {
    // A child that already has a parent is refused, not moved: take it out of the old parent
    // first.
    if (!child || child == this || child->m_parent) return;
    child->m_parent = this;
    child->m_z = drawOrder;
    // -1 means no tag: the child keeps its own, and findTaggedChild() does not search for it.
    if (tag != -1) child->m_tag = tag;
    child->m_arrival = m_nextArrival++;
    m_children.emplace_back(child);
    m_childrenDirty = true;
    child->markTransformDirty();
    // Comes after the child is linked, so its handlers find the parent and the list complete.
    if (m_running) child->onAttached();
    noteChange();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->m_parent != this) return;
    const Ref<Node> keep(child);  // alive through its onDetached and clean-up handlers
    // Runs while the child is still linked, so its handlers can reach the parent.
    if (child->m_running) child->onDetached();
    // Without clean-up, this call leaves the child's actions and timers registered, which suits a
    // node that will be added again.
    if (cleanupChild) child->cleanup();
    // A handler may already have taken it out.
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const Ref<Node>& c) { return c.get() == child; });
    if (child->m_parent == this && it != m_children.end()) {
        m_children.erase(it);
        child->m_parent = nullptr;
        child->markTransformDirty();
        noteChange();
    }
}

void Node::removeTaggedChild(int tag, bool cleanupChild) {
    if (Node* child = findTaggedChild(tag)) removeChild(child, cleanupChild);
}

void Node::removeFromParent(bool cleanupSelf) {
    if (m_parent) m_parent->removeChild(this, cleanupSelf);
}

// Searches direct children only. Among equal tags the first in the list wins, and sorting may
// change which that is.
Node* Node::findTaggedChild(int tag) const {
    if (tag == -1) return nullptr;
    for (const Ref<Node>& child : m_children)
        if (child->m_tag == tag) return child.get();
    return nullptr;
}

// The reference is to the live list, so adding or removing children while iterating over it
// invalidates the iteration; copy it first.
const std::vector<Ref<Node>>& Node::getChildren() const {
    sortChildren();
    return m_children;
}

void Node::sortChildren() const {
    if (!m_childrenDirty) return;
    // std::sort may reorder equals, so arrival settles ties: draw orders 0, 0, -1 added in that
    // sequence come out as third, first, second.
    std::sort(m_children.begin(), m_children.end(), [](const Ref<Node>& a, const Ref<Node>& b) {
        return a->m_z != b->m_z ? a->m_z < b->m_z : a->m_arrival < b->m_arrival;
    });
    m_childrenDirty = false;
}

// --- geometry

void Node::setPosition(const Vec2& p) {
    // Setting an equal value costs nothing: the cached transform stays valid and no redraw is
    // asked for. The other setters here do the same.
    if (m_position == p) return;
    m_position = p;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& a) {
    if (m_anchor == a) return;
    m_anchor = a;
    markTransformDirty();
}

void Node::setSize(const Size& s) {
    if (m_contentSize == s) return;
    m_contentSize = s;
    markTransformDirty();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    if (m_scaleX == sx && m_scaleY == sy) return;
    m_scaleX = sx;
    m_scaleY = sy;
    markTransformDirty();
}

void Node::setScaleY(float s) { setScale(m_scaleX, s); }

void Node::setRotation(float degrees) {
    if (m_rotation == degrees) return;
    m_rotation = degrees;
    markTransformDirty();
}

void Node::setDrawOrder(int z) {
    if (m_z == z) return;
    m_z = z;
    // Only marked here; the parent sorts when its list is next read or visited.
    if (m_parent) m_parent->m_childrenDirty = true;
    noteChange();
}

// Descendants need no mark, because their caches are relative to their own parents.
void Node::markTransformDirty() {
    m_transformDirty = true;
    noteChange();
}

void Node::noteChange() const {
    // Nodes outside the running tree are not on screen, so their changes call for no redraw.
    if (m_running) Director::getInstance()->noteChange();
}

const Transform& Node::toParentTransform() const {
    if (m_transformDirty) {
        // Applied to a point from right to left: anchor shift, scale, rotation, position. At (100,
        // 50) with size 40x20, anchor (0.5, 0.5) and scale 2, the node's origin goes to (-20,
        // -10), then (-40, -20), then (60, 30).
        Transform t = Transform::translation(m_position.x, m_position.y);
        if (m_rotation != 0) t = t * Transform::rotation(m_rotation);
        if (m_scaleX != 1 || m_scaleY != 1) t = t * Transform::scaling(m_scaleX, m_scaleY);
        const Vec2 anchorInPoints(m_anchor.x * m_contentSize.width, m_anchor.y * m_contentSize.height);
        if (anchorInPoints != Vec2()) t = t * Transform::translation(-anchorInPoints.x, -anchorInPoints.y);
        m_toParent = t;
        m_transformDirty = false;
    }
    return m_toParent;
}

Transform Node::toWorldTransform() const {
    Transform t = toParentTransform();
    // Each ancestor multiplies from the left, so its transform is applied after those below it.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->toParentTransform() * t;
    return t;
}

Transform Node::fromWorldTransform() const { return toWorldTransform().inverted(); }

Vec2 Node::toLocalPoint(const Vec2& worldPoint) const { return fromWorldTransform().apply(worldPoint); }

Vec2 Node::toWorldPoint(const Vec2& nodePoint) const { return toWorldTransform().apply(nodePoint); }

// In the parent's coordinates, and from this node's own size; children that reach beyond it are
// not counted.
Rect Node::getBoundingBox() const { return boundsOf(toParentTransform(), m_contentSize); }

// --- actions

Action* Node::startAction(Action* action) {
    if (!action) return nullptr;
    Director::getInstance()->getActionManager()->addAction(action, this);
    return action;
}

void Node::stopAction(Action* action) {
    if (action) Director::getInstance()->getActionManager()->removeAction(action);
}

void Node::stopActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

int Node::getRunningActionCount() const {
    return Director::getInstance()->getActionManager()->getRunningActionCount(this);
}

// --- life cycle

void Node::onAttached() {
    // Set before the children are visited, so a child added by a handler is attached by addChild()
    // at once; the check below then keeps it from being attached twice.
    m_running = true;
    // A copy, held: handlers may add or remove children meanwhile.
    const std::vector<Ref<Node>> children = m_children;
    for (const Ref<Node>& c : children)
        if (c->m_parent == this && !c->m_running) c->onAttached();
}

void Node::onDetached() {
    const std::vector<Ref<Node>> children = m_children;
    for (const Ref<Node>& c : children)
        if (c->m_parent == this && c->m_running) c->onDetached();
    // Cleared last, so changes made by the children's handlers still reach the director.
    m_running = false;
}

// Covers the whole subtree, whether it is running or not.
void Node::cleanup() {
    stopActions();
    Director::getInstance()->getScheduler()->cancelAll(this);
    const std::vector<Ref<Node>> children = m_children;
    for (const Ref<Node>& c : children) c->cleanup();
}

// --- drawing

void Node::visit(Renderer& renderer, const Transform& parentToWorld) {
    // Hides the children as well.
    if (!m_visible) return;
    const Transform toWorld = parentToWorld * toParentTransform();
    sortChildren();
    // The index carries on past the node's own drawing: draw orders -1, 0, 2 give the first child,
    // the node, then the other two.
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_z < 0; ++i) m_children[i]->visit(renderer, toWorld);
    // Nodes wholly outside the view are not drawn (far-off coordinates
    // misdraw on the software renderer); their children may still show.
    if (renderer.isVisible(boundsOf(toWorld, m_contentSize))) draw(renderer, toWorld);
    for (; i < m_children.size(); ++i) m_children[i]->visit(renderer, toWorld);
}

void Node::draw(Renderer&, const Transform&) {}

}  // namespace engine
