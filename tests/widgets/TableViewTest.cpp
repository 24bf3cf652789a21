/*
 * Checks a scrolling list's row loading, offset limits, dragging, tapping and clipping in a view
 * whose edges lie at world y 200 and 650. Rows is both data source and delegate and records the
 * indices it is called with. The tests move the table by offset, scrollBy or simulated touches,
 * then compare those records, the shown cells' positions or the rendered pixels. The fixture's
 * constructor already loads the first rows, so `asked` is filled when a test begins and is cleared
 * before a later step is checked.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "WidgetFixture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ColorLayer.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/TableViewDataSource.h"
#include "engine/widgets/TableViewDelegate.h"

using namespace engine;

namespace {

constexpr float kCellH = 100;

// Rows of 100 units, each a solid red strip; it records what is asked.
struct Rows : TableViewDataSource, TableViewDelegate {
    // Tests may change this, but the table's range follows after another refreshRows().
    long count = 20;
    std::vector<long> asked, dropped, tapped;
    Size sizeOfCell(TableView*, long) override { return Size(640, kCellH); }
    long cellCount(TableView*) override { return count; }
    TableViewCell* makeCell(TableView*, long idx) override {
        asked.push_back(idx);
        TableViewCell* cell = TableViewCell::create();
        ColorLayer* strip = ColorLayer::create(Color4(255, 0, 0, 255));
        strip->setSize(Size(640, kCellH));
        cell->addChild(strip);
        return cell;
    }
    // The index is read during the call, so a cell must still carry its row number while it is
    // being dropped.
    void onCellDropped(TableView*, TableViewCell* cell) override { dropped.push_back(cell->getIndex()); }
    void onCellTapped(TableView*, TableViewCell* cell) override { tapped.push_back(cell->getIndex()); }
};

std::set<long> asSet(const std::vector<long>& v) { return {v.begin(), v.end()}; }

class TableViewTest : public WidgetFixture {
protected:
    TableViewTest() {
        // The view: 640 x 450 with its lower-left corner at (0, 200); it shows
        // four and a half rows.
        table = TableView::create(&rows, Size(640, 450));
        table->setDelegate(&rows);
        table->setPosition(0, 200);
        scene->addChild(table);
        table->refreshRows();
        engine.frame();
    }
    // World y of a shown row's lower edge.
    float rowY(long idx) const { return table->getShownCell(idx)->toWorldPoint(Vec2(0, 0)).y; }

    Rows rows;
    TableView* table = nullptr;
};

TEST_F(TableViewTest, AsksOnlyForRowsInView) {
    EXPECT_EQ((std::set<long>{0, 1, 2, 3, 4}), asSet(rows.asked));
    EXPECT_EQ(rows.asked.size(), asSet(rows.asked).size()) << "each row asked once";
    // Row i starts (19 - i) * 100 above the content's lower edge; world y adds the offset and the
    // view's 200. For row 0 at offset -1550: 1900 - 1550 + 200 = 550.
    EXPECT_FLOAT_EQ(200 + 450 - kCellH, rowY(0)) << "row 0 at the top";
    EXPECT_EQ(nullptr, table->getShownCell(5));

    // The newest row one row above the bottom, the older ones above it.
    rows.asked.clear();
    // At offset 100 the content begins 100 above the view's bottom, leaving 350 units for rows:
    // 19, 18 and 17 whole and half of 16.
    table->setScrollOffset(Vec2(0, kCellH));
    EXPECT_EQ((std::set<long>{16, 17, 18, 19}), asSet(rows.asked));
    EXPECT_EQ((std::set<long>{0, 1, 2, 3, 4}), asSet(rows.dropped));
    EXPECT_EQ(nullptr, table->getShownCell(0));
    EXPECT_FLOAT_EQ(200 + kCellH, rowY(19));
    EXPECT_FLOAT_EQ(200 + 2 * kCellH, rowY(18));

    // A row that comes back is asked for again.
    rows.asked.clear();
    table->setScrollOffset(Vec2(0, kCellH + 50));
    EXPECT_TRUE(rows.asked.empty()) << "rows 16..19 still in view";
    table->setScrollOffset(table->minScrollOffset());
    EXPECT_EQ((std::set<long>{0, 1, 2, 3, 4}), asSet(rows.asked));
}

TEST_F(TableViewTest, OffsetRange) {
    // The minimum is view height minus content height, -1550 here, and puts row 0 at the top; the
    // maximum, 0, puts the last row at the bottom.
    EXPECT_EQ(Vec2(0, 450 - 2000), table->minScrollOffset());
    EXPECT_EQ(Vec2(0, 0), table->maxScrollOffset());
    rows.count = 2;
    table->refreshRows();
    // Two rows are 200 high, so 450 - 200 = 250 lifts them to the top. Both limits are equal,
    // which leaves no room to scroll.
    EXPECT_EQ(Vec2(0, 250), table->minScrollOffset());
    EXPECT_EQ(Vec2(0, 250), table->maxScrollOffset());
    EXPECT_FLOAT_EQ(200 + 450 - kCellH, rowY(0)) << "a short list also starts at the top";
}

TEST_F(TableViewTest, DragScrollsAndBouncesBackIntoRange) {
    const Vec2 top = table->minScrollOffset();
    down(320, 400);
    move(320, 460);
    move(320, 560);
    EXPECT_TRUE(table->isDragging());
    // The distance counts from the touch-down point, 560 - 400 = 160, so the first short move is
    // not lost.
    EXPECT_FLOAT_EQ(top.y + 160, table->getScrollOffset().y) << "the content follows the finger";
    up(320, 560);
    EXPECT_FALSE(table->isDragging());
    EXPECT_TRUE(rows.tapped.empty()) << "a drag is no tap";

    // Dragged past the top: pulled back within a fraction of a second.
    down(320, 400);
    // The list rests 160 inside its range, so the finger has to travel further than that, here 300
    // downward, to pull row 0 below the top.
    move(320, 300);
    move(320, 100);
    up(320, 100);
    EXPECT_LT(table->getScrollOffset().y, top.y);
    engine.pump(0.3);
    EXPECT_FLOAT_EQ(top.y, table->getScrollOffset().y);
    EXPECT_NE(nullptr, table->getShownCell(0));
}

TEST_F(TableViewTest, ScrollByStaysInRange) {
    const float top = table->minScrollOffset().y, bottom = table->maxScrollOffset().y;
    EXPECT_FALSE(table->scrollBy(-50)) << "row 0 is at the top already";
    // From -1550 to -1300 the view covers content heights 1300 to 1750; row 6 occupies 1300 to
    // 1400 and so has just come in.
    EXPECT_TRUE(table->scrollBy(250));
    EXPECT_FLOAT_EQ(top + 250, table->getScrollOffset().y);
    EXPECT_NE(nullptr, table->getShownCell(6)) << "the rows that came into view are shown";
    // An oversized step is cut to the limit and still returns true because the list moved; the
    // next step cannot move it and returns false.
    EXPECT_TRUE(table->scrollBy(1e9f));
    EXPECT_FLOAT_EQ(bottom, table->getScrollOffset().y);
    EXPECT_FALSE(table->scrollBy(1));
    EXPECT_NE(nullptr, table->getShownCell(19));

    // Not while a finger holds the list; after a drag past the end, back into range at once.
    down(320, 400);
    move(320, 500);
    EXPECT_FALSE(table->scrollBy(-100));
    up(320, 500);
    EXPECT_GT(table->getScrollOffset().y, bottom) << "bouncing back";
    // The step starts from beyond the end, and the result is the limit itself, not the limit minus
    // 10.
    EXPECT_TRUE(table->scrollBy(-10));
    EXPECT_FLOAT_EQ(bottom, table->getScrollOffset().y);
    EXPECT_TRUE(table->scrollBy(-10));
    // Enough time for a bounce to finish: had the earlier one survived scrollBy, it would have
    // drawn the list back to `bottom`.
    engine.pump(0.3);
    EXPECT_FLOAT_EQ(bottom - 10, table->getScrollOffset().y) << "the bounce stopped";
}

TEST_F(TableViewTest, TapTouchesTheRowUnderTheFinger) {
    // World y 500, the middle of row 1, which spans 450 to 550.
    engine.tap(320, 200 + 450 - 150);  // half-way down row 1
    EXPECT_EQ((std::vector<long>{1}), rows.tapped);
    engine.tap(320, 150);  // below the view
    EXPECT_EQ(1u, rows.tapped.size());
}

TEST_F(TableViewTest, DrawsOnlyInsideTheView) {
    // The content now spans world y -800 to 1200. Row 5 lies at 600 to 700, across the view's
    // upper edge at 650, so the sample at 660 is free of red only if drawing is clipped.
    table->setScrollOffset(Vec2(0, -1000));  // rows reach far above and below the view
    engine.frame();
    const std::vector<uint8_t> px = engine.renderer()->readPixels().pixels;
    auto redAt = [&](int x, int worldY) {
        // Pixel rows are stored from the top down while world y grows upward, hence the flip; each
        // pixel takes four bytes. World y 400 is pixel row 735.
        const size_t i = (static_cast<size_t>(1136 - 1 - worldY) * 640 + static_cast<size_t>(x)) * 4;
        return px[i] == 255 && px[i + 1] == 0 && px[i + 2] == 0;
    };
    EXPECT_TRUE(redAt(320, 400));
    EXPECT_FALSE(redAt(320, 660)) << "above the view";
    EXPECT_FALSE(redAt(320, 190)) << "below the view";
}

}  // namespace
