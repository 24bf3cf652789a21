// The cost of one frame of a scrolling list, with a long game's history
// (10,000 rows) against a short one (10 rows). The list only builds the rows
// in view, so the two should cost about the same; the ratio is printed last.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/TableView.h"
#include "engine/View.h"

using namespace engine;

namespace {

constexpr float kWinW = 640, kWinH = 1136;
constexpr float kCellH = 0.1f * kWinH;
constexpr int kFrames = 600;
constexpr float kScrollPerFrame = 23;  // about a screen every half second

std::string font() { return std::string(SOLOCHAIN_BINARY_DIR) + "/assets/Font/mgenplus-2m-medium.ttf"; }

struct Rows : TableViewDataSource {
    long count = 0;
    Size cellSizeForTable(TableView*) override { return Size(kWinW, kCellH); }
    long numberOfCellsInTableView(TableView*) override { return count; }
    TableViewCell* tableCellAtIndex(TableView*, long idx) override {
        TableViewCell* cell = TableViewCell::create();
        ColorLayer* bar = ColorLayer::create(Color4(224, 255, 255, 230));
        bar->setContentSize(Size(0.75f * kWinW, 0.6f * kCellH));
        cell->addChild(bar);
        Label* word = Label::createWithTTF(std::to_string(idx), font(), 32);
        word->setPosition(0.05f * kWinW, 0.45f * kCellH);
        cell->addChild(word);
        return cell;
    }
};

void scrollList(benchmark::State& state) {
    View view("bench", Size(kWinW, kWinH));
    std::unique_ptr<Renderer> renderer = Renderer::createSoftware(static_cast<int>(kWinW), static_cast<int>(kWinH));
    Director::reset();
    Director* director = Director::getInstance();
    director->setView(&view);
    director->setRenderer(renderer.get());

    Rows rows;
    rows.count = state.range(0);
    Scene* scene = Scene::create();
    TableView* table = TableView::create(&rows, Size(kWinW, kWinH - 400));
    table->setVerticalFillOrder(TableFillOrder::TopDown);
    table->setPosition(0, 190);
    scene->addChild(table);
    director->runWithScene(scene);
    table->reloadData();
    director->mainLoop(1.0f / 60);

    const float lo = table->minContainerOffset().y, range = table->maxContainerOffset().y - lo;
    long frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kFrames; ++i, ++frame) {
            // Down the list at a steady pace, starting over at the end.
            const float along = range > 0 ? std::fmod(static_cast<float>(frame) * kScrollPerFrame, range) : 0;
            table->setContentOffset(Vec2(0, lo + along));
            director->mainLoop(1.0f / 60);
        }
    }
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Director::reset();
}
BENCHMARK(scrollList)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond);

// Prints the per-frame cost of the long list over that of the short one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_perFrame[run.benchmark_name()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto shortList = m_perFrame.find("scrollList/10"), longList = m_perFrame.find("scrollList/10000");
        if (shortList != m_perFrame.end() && longList != m_perFrame.end() && shortList->second > 0)
            std::printf("per-frame cost, 10000 rows / 10 rows: %.2f\n", longList->second / shortList->second);
    }

private:
    std::map<std::string, double> m_perFrame;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
