// One game of 10,000 words, played through the game's buttons: the cost of
// a frame of the game screen (update and drawing at 640 x 1136) and the
// resident memory after 100, 1,000 and 10,000 accepted words. Both should
// stay flat as the chain grows. The arguments run in order on one game.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "../tests/reliability/LongGame.h"

namespace {

// Made at its first use, for every argument; it goes (with the folder of its
// data) when the benchmarks are over.
std::unique_ptr<reliability::LongGame> g_game;

reliability::LongGame& game() {
    if (!g_game) g_game = std::make_unique<reliability::LongGame>(10000);
    return *g_game;
}

void FrameAtWord(benchmark::State& state) {
    const int words = static_cast<int>(state.range(0));
    const int before = game().accepted();
    const auto start = std::chrono::steady_clock::now();
    if (!game().playUntil(words, 10)) {
        state.SkipWithError("a word of the chain was refused");
        return;
    }
    const double playing = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    game().frameMilliseconds(5);  // drawn once more after the frames without drawing
    for (auto _ : state) game().frameMilliseconds(1);
    state.counters["rss_MiB"] = reliability::LongGame::residentMiB();
    state.counters["words"] = game().accepted();
    // What one turn costs on the way here (press, dialog, lookup, judging).
    state.counters["turn_ms"] = playing / std::max(1, game().accepted() - before);
}
// Fixed iterations: each argument runs once, in order, on the same game.
BENCHMARK(FrameAtWord)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(120);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_game.reset();
    benchmark::Shutdown();
    return 0;
}
