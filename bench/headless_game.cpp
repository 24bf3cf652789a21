// A whole game of 100 words played from a script by the headless runner, as
// the tests play theirs, against the virtual time the script covers: how many
// times faster than real time a headless run goes. The ratio is printed last.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/reliability/LongGame.h"
#include "CommandLine.h"
#include "HeadlessRunner.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWords = 100;

// From the title to the first game (its rules dialog), then every word
// through the input dialog, as a player taps and types.
std::string gameScript() {
    std::string s = "wait 2.5\ntap-text Start\nwait 1\ntap-text Close\nwait 0.5\n";
    for (int i = 1; i <= kWords; ++i)
        s += "tap-text Add a word\nwait 0.3\ntype " + reliability::LongGame::word(i) +
             "\ntap-text Add\nwait-idle 5\nwait 0.3\n";
    return s + "expect-text " + std::to_string(kWords) + "\n";
}

void scriptedGame(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("solochain-bench-headless-" + std::to_string(::getpid()));
    double virtualSeconds = 0, realSeconds = 0;
    unsigned long drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        std::ofstream(dir / "game.script") << gameScript();
        reliability::LongGame::writeDictionary((dir / "data" / "dictionary_master.db").string(), kWords);
        Options options;
        options.headless = true;
        options.script = (dir / "game.script").string();
        options.outDir = (dir / "out").string();
        options.dataDir = (dir / "data").string();
        options.assetsDir = std::string(SOLOCHAIN_BINARY_DIR) + "/assets";
        options.lang = "en";
        options.seed = 1;
        options.keywordEndpoint = "http://127.0.0.1:1/";  // every word is in the dictionary
        HeadlessRunner runner(options);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const int status = runner.run();
        realSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (status != 0) {
            state.SkipWithError(runner.error().c_str());
            break;
        }
        virtualSeconds += runner.virtualSeconds();
        drawn += runner.drawnFrames();
    }
    fs::remove_all(dir);
    if (realSeconds > 0) {
        state.counters["virtual_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
        state.counters["drawn_frames"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kAvgIterations);
        state.counters["times_real_time"] = virtualSeconds / realSeconds;
    }
}
BENCHMARK(scriptedGame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
