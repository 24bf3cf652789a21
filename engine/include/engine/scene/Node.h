#pragma once
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Action;
class Renderer;

// A node of the scene graph. Coordinates are scene units (window pixels),
// origin bottom-left, y up. A node's position is where its anchor point sits
// in its parent's space.
//
// Children are held by their parent; removing a child lets it go. Among
// children, lower z is drawn first; equal z keeps the order of addition
// (later above). Children with negative z are drawn below their parent.
class Node : public Object {
public:
    static Node* create();
    ~Node() override;

    // --- tree
    // A child may have one parent; tag -1 means none.
    virtual void addChild(Node* child, int drawOrder = 0, int tag = -1);
    // cleanup stops the child's actions (and its children's) before release.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeTaggedChild(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    Node* findTaggedChild(int tag) const;
    Node* getParent() const { return m_parent; }
    // In drawing order once sorted (sorting happens lazily before drawing and
    // on every call here).
    const std::vector<Ref<Node>>& getChildren() const;

    // --- geometry
    void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return m_anchor; }
    virtual void setSize(const Size& s);
    const Size& getSize() const { return m_contentSize; }
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleY(float s);
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise on screen.
    void setRotation(float degrees);

    void setDrawOrder(int z);
    int getDrawOrder() const { return m_z; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }

    virtual void setVisible(bool v) {
        m_visible = v;
        noteChange();
    }
    bool isVisible() const { return m_visible; }
    // The node's own opacity (0..255) and tint; they do not cascade to children.
    virtual void setOpacity(uint8_t o) {
        m_opacity = o;
        noteChange();
    }
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3& c) {
        m_color = c;
        noteChange();
    }
    const Color3& getColor() const { return m_color; }

    // Transforms, cached until position, anchor, size, scale, rotation or an
    // ancestor changes.
    const Transform& toParentTransform() const;
    Transform toWorldTransform() const;
    Transform fromWorldTransform() const;
    Vec2 toLocalPoint(const Vec2& worldPoint) const;
    Vec2 toWorldPoint(const Vec2& nodePoint) const;
    // The node's content rectangle (0,0)-(contentSize) in its parent's space,
    // as an axis-aligned bounding box.
    Rect getBoundingBox() const;

    // --- actions (run while the node is in the running scene)
    Action* startAction(Action* action);
    void stopAction(Action* action);
    void stopActions();
    int getRunningActionCount() const;

    // --- life cycle
    // onAttached runs when the node (or an ancestor) joins the running scene,
    // onDetached when it leaves it. Overrides must call the base.
    virtual void onAttached();
    virtual void onDetached();
    bool isRunning() const { return m_running; }
    // Stops actions of the node and its subtree.
    void cleanup();

    // --- drawing and inspection
    // Draws this node and its subtree; skips invisible nodes.
    virtual void visit(Renderer& renderer, const Transform& parentToWorld);
    // Draws the node's own content in its node space (world = node-to-world).
    virtual void draw(Renderer& renderer, const Transform& nodeToWorld);
    // For the scene dump and the script runner.
    virtual const char* getTypeName() const { return "Node"; }
    // Image file or sprite-frame name the node shows, if any.
    virtual std::string getImageName() const { return {}; }
    // Text the node shows (label, button title, edit box), if any.
    virtual std::string getDisplayedText() const { return {}; }
    virtual bool showsText() const { return false; }

    Node() = default;
    // Set-up run by create(); false makes create() fail.
    virtual bool init() { return true; }

protected:
    void markTransformDirty();
    // What this node shows changed: a running node tells the director, so a
    // window that skips unchanged frames draws the next one. Drawing nodes
    // call it when their own look changes (text, image, size of a piece).
    void noteChange() const;

private:
    void sortChildren() const;

    Node* m_parent = nullptr;
    mutable std::vector<Ref<Node>> m_children;
    mutable bool m_childrenDirty = false;
    unsigned m_arrival = 0;
    unsigned m_nextArrival = 0;
    Vec2 m_position;
    Vec2 m_anchor;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1, m_rotation = 0;
    int m_z = 0;
    int m_tag = -1;
    std::string m_name;
    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3 m_color;
    bool m_running = false;
    mutable bool m_transformDirty = true;
    mutable Transform m_toParent;
};

}  // namespace engine
