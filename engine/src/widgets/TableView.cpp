/*
 * Shows a vertical list through a clipped window, holding cells only for the rows in view.
 * refreshRows asks the source for the row heights and stores their running sums in m_rowStarts,
 * which layout, scrolling and hit tests all read; call it after creation and whenever the rows
 * change. The scroll offset is the container's position: the minimum shows the top of the list,
 * the maximum its bottom. Drags, direct scrolling and the timed scroll all go through applyOffset,
 * which moves the container, updates the cells and tells the delegate.
 */
#include "engine/widgets/TableView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Scheduler.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"
#include "widgets/WidgetGeometry.h"

namespace engine {

namespace {

constexpr float kScrollDuration = 0.2f;
// A finger that moves less than this is still a tap.
constexpr float kDragThreshold = 8;
const char* const kScrollKey = "TableView.scroll";

}  // namespace

TableViewCell* TableViewCell::create() { return createAutoreleased<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize) {
    return createAutoreleased<TableView>(source, viewSize);
}

TableView::TableView() = default;

TableView::~TableView() = default;

bool TableView::init(TableViewDataSource* source, const Size& viewSize) {
    m_source = source;
    m_container = Node::create();
    addChild(m_container);
    m_viewSize = viewSize;
    Node::setSize(viewSize);
    return true;
}

// With a view 300 high and content of 1000 this is -700, where the content's top meets the view's
// top.
Vec2 TableView::minScrollOffset() const { return Vec2(0, m_viewSize.height - contentHeight()); }

// Content shorter than the view gets the same value as the minimum, so it stays at the top: for
// 200 in 300, both are 100.
Vec2 TableView::maxScrollOffset() const {
    const float contentH = contentHeight();
    return Vec2(0, contentH > m_viewSize.height ? 0 : m_viewSize.height - contentH);
}

void TableView::refreshRows() {
    // A running scroll would otherwise carry the new rows towards an offset worked out for the old
    // ones.
    stopScroll();
    // Collected first because dropCell erases from m_shown, which would invalidate the loop's
    // iterator.
    std::vector<TableViewCell*> shown;
    for (auto& entry : m_shown) shown.push_back(entry.second);
    for (TableViewCell* cell : shown) dropCell(cell);

    const long n = m_source ? std::max(0L, m_source->cellCount(this)) : 0;
    // One entry more than there are rows: heights 40, 60, 50 give 0, 40, 100, 150. Negative
    // heights count as 0, which keeps the array sorted for the binary searches.
    m_rowStarts.assign(1, 0.0f);
    m_rowStarts.reserve(static_cast<size_t>(n) + 1);
    for (long i = 0; i < n; ++i)
        m_rowStarts.push_back(m_rowStarts.back() + std::max(0.0f, m_source->sizeOfCell(this, i).height));
    m_container->setSize(Size(m_viewSize.width, contentHeight()));
    // Goes back to the top, and creates the cells even if the offset has not changed.
    applyOffset(minScrollOffset());
}

// Finds the rows that overlap the span from lo to hi; one that only touches an end is left out.
// With starts 0, 40, 100, 150, the span 40 to 100 gives first = last = 1. No overlap gives last <
// first.
void TableView::rowsBetween(float lo, float hi, long& first, long& last) const {
    // Row i spans (m_rowStarts[i], m_rowStarts[i + 1]) down from the top.
    const auto begin = m_rowStarts.begin();
    const auto ends = begin + 1;
    first = static_cast<long>(std::upper_bound(ends, m_rowStarts.end(), lo) - ends);
    last = static_cast<long>(std::lower_bound(begin, m_rowStarts.end() - 1, hi) - begin) - 1;
}

void TableView::updateShownCells() {
    if (m_rowStarts.empty() || !m_source) return;
    const long n = rowCount();
    // The view as a span measured down from the top of the content.
    const float total = m_rowStarts.back();
    // With content 1000, view 300 and offset -700 the span is 0 to 300; at offset 0 it is 700 to
    // 1000.
    const float top = total - (m_viewSize.height - m_offset.y), bottom = total + m_offset.y;
    long first = 0, last = -1;
    if (n > 0) rowsBetween(top, bottom, first, last);

    std::vector<TableViewCell*> gone;
    for (auto& entry : m_shown)
        if (entry.first < first || entry.first > last) gone.push_back(entry.second);
    for (TableViewCell* cell : gone) dropCell(cell);

    for (long idx = first; idx <= last; ++idx) {
        if (m_shown.count(idx)) continue;
        TableViewCell* cell = m_source->makeCell(this, idx);
        // The row stays blank, and the source is asked again at the next update.
        if (!cell) continue;
        cell->setIndex(idx);
        // y runs up while rows run down, so a cell sits at its row's lower edge: with 150 in
        // total, a first row 40 high goes to y = 110.
        cell->setPosition(Vec2(0, total - m_rowStarts[idx + 1]));
        m_container->addChild(cell);
        m_shown[idx] = cell;
    }
}

// The delegate is told while the cell is still in the list. The cell's index must be the one it
// was stored under, or its entry would stay behind in m_shown.
void TableView::dropCell(TableViewCell* cell) {
    if (m_delegate) m_delegate->onCellDropped(this, cell);
    m_shown.erase(cell->getIndex());
    m_container->removeChild(cell, true);
}

TableViewCell* TableView::getShownCell(long index) const {
    auto it = m_shown.find(index);
    return it == m_shown.end() ? nullptr : it->second;
}

// Takes the offset as given, without limiting it to the scroll range.
void TableView::setScrollOffset(const Vec2& offset) {
    stopScroll();
    applyOffset(offset);
}

// Returns whether the list moved: at offset -700 with range -700 to 0, dy = 50 gives -650 and
// true, dy = -50 gives false.
bool TableView::scrollBy(float dy) {
    if (m_dragging) return false;
    stopScroll();
    const float lo = minScrollOffset().y, hi = maxScrollOffset().y;
    // From wherever a bounce left it, which may be out of range.
    const float y = std::min(std::max(m_offset.y + dy, lo), hi);
    if (y == m_offset.y) return false;
    applyOffset(Vec2(m_offset.x, y));
    return true;
}

// The delegate comes last, so it finds the new offset and cells in place.
void TableView::applyOffset(const Vec2& offset) {
    const bool moved = offset != m_offset;
    m_offset = offset;
    m_container->setPosition(offset);
    updateShownCells();
    if (moved && m_delegate) m_delegate->onScrolled(this);
}

void TableView::scrollTo(const Vec2& target) {
    m_scrollFrom = m_offset;
    m_scrollTo = target;
    m_scrollElapsed = 0;
    // A scroll under way keeps its timer and just heads for the new target from where it is, with
    // the full duration again.
    if (m_scrolling) return;
    m_scrolling = true;
    Director::getInstance()->getScheduler()->schedule([this](float dt) { stepScroll(dt); }, this, kScrollKey, 0);
}

void TableView::stepScroll(float dt) {
    m_scrollElapsed += dt;
    const float t = std::min(1.0f, m_scrollElapsed / kScrollDuration);
    // Fast at first, then slowing: halfway through the time, three quarters of the way is covered.
    const float eased = 1 - (1 - t) * (1 - t);
    const Vec2 target = m_scrollTo;
    // Stopped before the last applyOffset, so a new scrollTo made from the delegate's onScrolled
    // is not cancelled here.
    if (t >= 1) stopScroll();
    applyOffset(m_scrollFrom + (target - m_scrollFrom) * eased);
}

void TableView::stopScroll() {
    if (!m_scrolling) return;
    m_scrolling = false;
    Director::getInstance()->getScheduler()->cancel(this, kScrollKey);
}

long TableView::rowAt(const Vec2& worldPoint) const {
    const long n = rowCount();
    if (n == 0) return -1;
    const float y = toLocalPoint(worldPoint).y - m_offset.y;
    // Distance down from the top of the content. On a boundary the lower row wins: with starts 0,
    // 40, 100, 150, a value of 40 gives row 1.
    const float along = m_rowStarts.back() - y;
    if (along < 0 || along >= m_rowStarts.back()) return -1;
    return static_cast<long>(std::upper_bound(m_rowStarts.begin(), m_rowStarts.end(), along) - m_rowStarts.begin()) - 1;
}

void TableView::endTouch(bool allowTap, const Vec2& worldPoint) {
    m_touchId = -1;
    // Looked up by row, since the cell pressed at the start may have been dropped during a drag.
    TableViewCell* cell = getShownCell(m_touchedRow);
    // A drag released the cell when it began, so it is not released twice.
    if (cell && m_delegate && !m_dragging) m_delegate->onCellReleased(this, cell);
    if (m_dragging) {
        m_dragging = false;
        const Vec2 lo = minScrollOffset(), hi = maxScrollOffset();
        // A drag may pull past either end; an offset of 30 in the range -700 to 0 scrolls back to
        // 0.
        const Vec2 inRange(std::min(std::max(m_offset.x, lo.x), hi.x), std::min(std::max(m_offset.y, lo.y), hi.y));
        if (inRange != m_offset) scrollTo(inRange);
    } else if (allowTap && cell && m_delegate && rowAt(worldPoint) == m_touchedRow) {
        m_delegate->onCellTapped(this, cell);
    }
    m_touchedRow = -1;
}

void TableView::onAttached() {
    Node::onAttached();
    if (m_listener) return;
    m_listener = TouchListener::create();
    // Drags and taps on the list are the list's own.
    m_listener->setExclusive(true);
    m_listener->onBegan = [this](Touch* touch, TouchEvent*) {
        if (m_touchId != -1) return false;  // one finger at a time
        if (!widgets::isReachable(this) || !widgets::containsWorldPoint(this, touch->getPoint())) return false;
        stopScroll();
        m_touchId = touch->getId();
        m_dragging = false;
        m_touchedRow = rowAt(touch->getPoint());
        if (TableViewCell* cell = getShownCell(m_touchedRow))
            if (m_delegate) m_delegate->onCellPressed(this, cell);
        return true;
    };
    m_listener->onMoved = [this](Touch* touch, TouchEvent*) {
        if (touch->getId() != m_touchId) return;
        const Vec2 now = toLocalPoint(touch->getPoint());
        if (!m_dragging) {
            const Vec2 start = toLocalPoint(touch->getStartPoint());
            if (std::hypot(now.x - start.x, now.y - start.y) < kDragThreshold) return;
            // From here the touch stays a drag, even if the finger returns to its start, and can
            // no longer become a tap.
            m_dragging = true;
            if (TableViewCell* cell = getShownCell(m_touchedRow))
                if (m_delegate) m_delegate->onCellReleased(this, cell);
        }
        // Only the latest step is applied: after moves of 5 and then 4, the drag begins at 9 and
        // the list moves by 4.
        const Vec2 before = toLocalPoint(touch->getPreviousPoint());
        applyOffset(Vec2(m_offset.x, m_offset.y + (now.y - before.y)));
    };
    m_listener->onEnded = [this](Touch* touch, TouchEvent*) {
        if (touch->getId() == m_touchId) endTouch(true, touch->getPoint());
    };
    m_listener->onCancelled = [this](Touch* touch, TouchEvent*) {
        if (touch->getId() == m_touchId) endTouch(false, touch->getPoint());
    };
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(m_listener, this);
}

void TableView::onDetached() {
    if (m_listener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(m_listener);
        m_listener = nullptr;
    }
    stopScroll();
    // A touch id left over here would make onBegan refuse all touches after the next attach.
    m_touchId = -1;
    m_dragging = false;
    m_touchedRow = -1;
    Node::onDetached();
}

void TableView::visit(Renderer& renderer, const Transform& parentToWorld) {
    if (!isVisible()) return;
    // Clips to the view's rectangle in world space, so rows partly outside are cut at the edge;
    // each push needs the pop below.
    renderer.pushClip((parentToWorld * toParentTransform()).applyToRect(Rect(Vec2(), m_viewSize)));
    Node::visit(renderer, parentToWorld);
    renderer.popClip();
}

}  // namespace engine
