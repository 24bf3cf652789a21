#pragma once
#include <memory>
#include <map>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TouchListener;

// A vertical list of rows, anchor (0, 0), drawing clipped to its view size.
// Row 0 is at the top of the content. The content offset is the content's
// position inside the view (y up): offset (0, viewH - contentH) shows row 0
// at the top of the view. setScrollOffset does not clamp; a drag scrolls
// and, when released out of range, the content bounces back into range.
// Only rows inside the view are asked for; a row that leaves the view is
// dropped and asked for again when it comes back.
class TableView : public Node {
public:
    static TableView* create(TableViewDataSource* source, const Size& viewSize);
    ~TableView() override;

    void setDelegate(TableViewDelegate* d) { m_delegate = d; }  // not owned
    // Asks the source again for the rows and shows row 0 at the top.
    void refreshRows();
    void setScrollOffset(const Vec2& offset);
    const Vec2& getScrollOffset() const { return m_offset; }
    // The range a drag may end in without bouncing back.
    Vec2 minScrollOffset() const;
    Vec2 maxScrollOffset() const;
    // Moves the content by dy (y up: a positive dy brings later rows into
    // view), kept within the range above; stops a bounce back. The mouse
    // wheel and the page keys scroll this way. False when it could not move
    // (at the end already, or while a finger drags the list).
    bool scrollBy(float dy);
    // The cell shown for index, or null when it is not in view.
    TableViewCell* getShownCell(long index) const;
    bool isDragging() const { return m_dragging; }

    void onAttached() override;
    void onDetached() override;
    // Clips the rows to the view rectangle.
    void visit(Renderer& renderer, const Transform& parentToWorld) override;
    const char* getTypeName() const override { return "TableView"; }

    TableView();
    bool init(TableViewDataSource* source, const Size& viewSize);

private:
    float contentHeight() const { return m_rowStarts.empty() ? 0 : m_rowStarts.back(); }
    long rowCount() const { return m_rowStarts.empty() ? 0 : static_cast<long>(m_rowStarts.size()) - 1; }
    // Brings the shown cells in line with the offset.
    void updateShownCells();
    // Rows whose span, measured down from the top, overlaps (lo, hi).
    void rowsBetween(float lo, float hi, long& first, long& last) const;
    long rowAt(const Vec2& worldPoint) const;
    void dropCell(TableViewCell* cell);
    void applyOffset(const Vec2& offset);
    void scrollTo(const Vec2& target);
    void stepScroll(float dt);
    void stopScroll();
    void endTouch(bool allowTap, const Vec2& worldPoint);
    TableViewDataSource* m_source = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    Size m_viewSize;
    Vec2 m_offset;
    Node* m_container = nullptr;
    std::map<long, TableViewCell*> m_shown;  // retained by m_container
    std::shared_ptr<TouchListener> m_listener;
    bool m_dragging = false;
    // Distance of each row's top edge from the top of the content, plus the
    // total at the end; empty before refreshRows.
    std::vector<float> m_rowStarts;
    // The bounce back into range.
    bool m_scrolling = false;
    Vec2 m_scrollFrom, m_scrollTo;
    float m_scrollElapsed = 0;
    // The one touch being followed.
    int m_touchId = -1;
    long m_touchedRow = -1;
};

}  // namespace engine
