/*
 * Checks which table view the listscroll functions pick, for a point or for the scene as a whole,
 * and how their step sizes compare. The fixture puts one list and a header into a scene, starts
 * the Director with it and runs a frame. The test then asks about points in and around the list,
 * and again once a layer covers it.
 */
#include <gtest/gtest.h>

#include "ListScroll.h"
#include "TestSupport.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/TableViewDataSource.h"

using namespace engine;

namespace {

struct Rows : TableViewDataSource {
    Size sizeOfCell(TableView*, long) override { return Size(400, 100); }
    // Thirty rows of 100 make 3000 of content for a view 600 high, so the list has something to
    // scroll.
    long cellCount(TableView*) override { return 30; }
    TableViewCell* makeCell(TableView*, long) override {
        TableViewCell* cell = TableViewCell::create();
        ColorLayer* strip = ColorLayer::create(Color4(200, 200, 200, 255));
        strip->setSize(Size(400, 100));
        cell->addChild(strip);
        return cell;
    }
};

class ListScrollTest : public ::testing::Test {
protected:
    ListScrollTest() {
        scene = Scene::create();
        // A list of 400 x 600 at (100, 200); a header above it.
        list = TableView::create(&rows, Size(400, 600));
        list->setPosition(100, 200);
        scene->addChild(list);
        list->refreshRows();
        ColorLayer* header = ColorLayer::create(Color4(0, 0, 255, 255));
        header->setSize(Size(640, 100));
        header->setPosition(0, 1000);
        scene->addChild(header);
        Director::getInstance()->startWith(scene);
        engine.frame();
    }

    // Members are constructed before the constructor's body runs, so the engine exists by the time
    // the body creates nodes and starts the Director.
    testsupport::HeadlessEngine engine;
    Rows rows;
    Scene* scene = nullptr;
    TableView* list = nullptr;
};

TEST_F(ListScrollTest, TheWheelAndThePageKeysReachOnlyAListThatShows) {
    // The list spans x 100 to 500 and y 200 to 800, so (300, 500) lies inside it and x = 50 lies
    // to its left.
    EXPECT_EQ(list, listscroll::listAt(Vec2(300, 500))) << "over a row";
    EXPECT_EQ(list, listscroll::frontList());
    EXPECT_EQ(nullptr, listscroll::listAt(Vec2(50, 500))) << "beside the list";
    EXPECT_EQ(nullptr, listscroll::listAt(Vec2(300, 1050))) << "over the header";

    // A dialog's dimming layer over everything: nothing scrolls under it.
    ColorLayer* dim = ColorLayer::create(Color4(0, 0, 0, 128));
    // The z order of 100 puts the layer in front of the list, which was added without one.
    scene->addChild(dim, 100);
    EXPECT_EQ(nullptr, listscroll::listAt(Vec2(300, 500)));
    EXPECT_EQ(nullptr, listscroll::frontList());
    // The layer stays in the scene and is only hidden, so this shows that an invisible node does
    // not count as covering the list.
    dim->setVisible(false);
    EXPECT_EQ(list, listscroll::frontList());

    EXPECT_GT(listscroll::pageStep(600), listscroll::wheelStep(600));
    EXPECT_LT(listscroll::pageStep(600), 600) << "a page keeps a little of what was seen";
}

}  // namespace
