#pragma once
// Shared by the benchmark programs: a headless screen of the game's size,
// and a console report that ends with ratios of the runs' times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApplication.h"
#include "engine/core/EngineContext.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace bench {

constexpr float kWinW = 640, kWinH = 1136;

// An engine context of its own whose director draws into a software
// renderer of width x height; everything made meanwhile goes with it.
class Screen {
public:
    explicit Screen(float width = kWinW, float height = kWinH)
        : m_view("bench", engine::Size(width, height)),
          m_renderer(std::make_unique<engine::Renderer>(
              engine::makeSdlOffscreenDevice(static_cast<int>(width), static_cast<int>(height)))),
          m_context(std::make_unique<engine::EngineContext>(GameApplication::engineConfig(),
                                                            engine::sdl::desktopPlatform(false))) {
        engine::Director* director = engine::Director::getInstance();
        director->setView(&m_view);
        director->setRenderer(m_renderer.get());
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    engine::EngineContext& context() { return *m_context; }

private:
    engine::View m_view;
    std::unique_ptr<engine::Renderer> m_renderer;
    std::unique_ptr<engine::EngineContext> m_context;
};

// One line printed after the report: label, then the time per iteration of
// run `over` divided by that of run `under` (full run names, such as
// "scrollList/10000"). A ratio whose runs did not both run is left out.
struct Ratio {
    std::string label;
    std::string over, under;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions, a benchmark's median stands for it (each run
        // on its own would follow whatever else the machine did meanwhile).
        for (const Run& run : runs) {
            if (run.iterations <= 0) continue;
            const double perIteration = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.run_type == Run::RT_Iteration && !m_medians.count(run.run_name.str()))
                m_perIteration[run.run_name.str()] = perIteration;
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_perIteration[run.run_name.str()] = perIteration, m_medians.insert(run.run_name.str());
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& ratio : m_ratios) {
            const auto over = m_perIteration.find(ratio.over), under = m_perIteration.find(ratio.under);
            if (over != m_perIteration.end() && under != m_perIteration.end() && under->second > 0)
                std::printf("%s: %.2f\n", ratio.label.c_str(), over->second / under->second);
        }
    }

protected:
    // Seconds of wall time per iteration, by full run name (the median of
    // its repetitions where it has them).
    std::map<std::string, double> m_perIteration;
    std::set<std::string> m_medians;

private:
    std::vector<Ratio> m_ratios;
};

// The body of main: runs the benchmarks picked on the command line and
// reports through reporter.
inline int runBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
