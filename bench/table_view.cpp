// The cost of one frame of a scrolling list, with a long game's history
// (10,000 rows) against a short one (10 rows). The list only builds the rows
// in view, so the two should cost about the same; the ratio is printed last.
#include <cmath>
#include <string>

#include "BenchSupport.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"
#include "engine/widgets/TableView.h"
#include "engine/widgets/TableViewCell.h"
#include "engine/widgets/TableViewDataSource.h"

using namespace engine;

namespace {

using bench::kWinH;
using bench::kWinW;
constexpr float kCellH = 0.1f * kWinH;
constexpr int kFrames = 600;
constexpr float kScrollPerFrame = 23;  // about a screen every half second

std::string font() { return std::string(SOLOCHAIN_BINARY_DIR) + "/assets/Font/mgenplus-2m-medium.ttf"; }

struct Rows : TableViewDataSource {
    long count = 0;
    Size sizeOfCell(TableView*, long) override { return Size(kWinW, kCellH); }
    long cellCount(TableView*) override { return count; }
    TableViewCell* makeCell(TableView*, long idx) override {
        TableViewCell* cell = TableViewCell::create();
        ColorLayer* bar = ColorLayer::create(Color4(224, 255, 255, 230));
        bar->setSize(Size(0.75f * kWinW, 0.6f * kCellH));
        cell->addChild(bar);
        Label* word = Label::create(std::to_string(idx), font(), 32);
        word->setPosition(0.05f * kWinW, 0.45f * kCellH);
        cell->addChild(word);
        return cell;
    }
};

void scrollList(benchmark::State& state) {
    // Declared first, so that the list's rows outlast the screen's scene.
    Rows rows;
    rows.count = state.range(0);
    bench::Screen screen;
    Director* director = Director::getInstance();

    Scene* scene = Scene::create();
    TableView* table = TableView::create(&rows, Size(kWinW, kWinH - 400));
    table->setPosition(0, 190);
    scene->addChild(table);
    director->startWith(scene);
    table->refreshRows();
    director->runFrame(1.0f / 60);

    const float lo = table->minScrollOffset().y, range = table->maxScrollOffset().y - lo;
    long frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i, ++frame) {
            // Down the list at a steady pace, starting over at the end.
            const float along = range > 0 ? std::fmod(static_cast<float>(frame) * kScrollPerFrame, range) : 0;
            table->setScrollOffset(Vec2(0, lo + along));
            director->runFrame(1.0f / 60);
        }
    }
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(scrollList)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter({{"per-frame cost, 10000 rows / 10 rows", "scrollList/10000", "scrollList/10"}});
    return bench::runBenchmarks(argc, argv, reporter);
}
