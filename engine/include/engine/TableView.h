#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "engine/Node.h"

namespace engine {

class TableView;
class TouchListener;

// A row of a table view; its position inside the content is set by the view.
class TableViewCell : public Node {
public:
    static TableViewCell* create();
    long getIdx() const { return m_idx; }
    void setIdx(long i) { m_idx = i; }
    const char* getTypeName() const override { return "TableViewCell"; }

private:
    long m_idx = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, long /*idx*/) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    // A new or dequeued cell, autoreleased; the view retains it while shown.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void tableCellTouched(TableView*, TableViewCell*) {}
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
    virtual void scrollViewDidScroll(TableView*) {}
    virtual void scrollViewDidZoom(TableView*) {}
};

enum class TableFillOrder { TopDown, BottomUp };

// A vertical list of rows, anchor (0, 0), drawing clipped to its view size.
// Content offset is the content's position inside the view (y up): with
// rows filled top-down, row 0 is at the top of the content and offset
// (0, viewH - contentH) shows it at the top of the view. setContentOffset
// does not clamp; a drag scrolls and, when released out of range, the
// content bounces back into range. Only rows inside the view are asked for;
// a row that leaves the view is dropped and asked for again when it comes
// back.
class TableView : public Node {
public:
    static TableView* create(TableViewDataSource* source, const Size& viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* s) { m_source = s; }
    void setDelegate(TableViewDelegate* d) { m_delegate = d; }
    void setVerticalFillOrder(TableFillOrder o);
    void setViewSize(const Size& s);
    const Size& getViewSize() const { return m_viewSize; }
    void reloadData();
    void setContentOffset(const Vec2& offset, bool animated = false);
    const Vec2& getContentOffset() const { return m_offset; }
    Size getContainerSize() const;  // all rows
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // The cell shown for idx, or null when it is not in view.
    TableViewCell* cellAtIndex(long idx) const;
    TableViewCell* dequeueCell();
    bool isDragging() const { return m_dragging; }

    void onEnter() override;
    void onExit() override;
    void visitCells();  // brings the shown cells in line with the offset
    // Clips the rows to the view rectangle.
    void visit(Renderer& renderer, const Transform& parentToWorld) override;
    const char* getTypeName() const override { return "TableView"; }

    TableView();
    bool init(TableViewDataSource* source, const Size& viewSize);

private:
    Vec2 cellOrigin(long idx) const;
    long rowCount() const { return m_rowStarts.empty() ? 0 : static_cast<long>(m_rowStarts.size()) - 1; }
    // Rows whose span, measured from the start of the fill, overlaps (lo, hi).
    void rowsBetween(float lo, float hi, long& first, long& last) const;
    long rowAt(const Vec2& worldPoint) const;
    void recycle(TableViewCell* cell);
    void applyOffset(const Vec2& offset);
    void scrollTo(const Vec2& target);
    void stepScroll(float dt);
    void stopScroll();
    void endTouch(bool allowTap, const Vec2& worldPoint);
    TableViewDataSource* m_source = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    TableFillOrder m_order = TableFillOrder::BottomUp;
    Size m_viewSize;
    Vec2 m_offset;
    Node* m_container = nullptr;
    std::map<long, TableViewCell*> m_shown;  // retained by m_container
    TouchListener* m_listener = nullptr;
    bool m_dragging = false;
    // Distance of each row's leading edge from the start of the fill
    // (top for TopDown), plus the total at the end; empty before reloadData.
    std::vector<float> m_rowStarts;
    std::vector<TableViewCell*> m_queue;  // recycled cells, retained
    // Animated scroll (bounce back, animated setContentOffset).
    bool m_scrolling = false;
    Vec2 m_scrollFrom, m_scrollTo;
    float m_scrollElapsed = 0;
    // The one touch being followed.
    int m_touchId = -1;
    long m_touchedRow = -1;
};

}  // namespace engine
