// Start-up as the player waits for it: the engine context and the drawing
// surface, the application object's launch, the splash while its worker
// preloads the sound effects, until the first frame of the title scene has
// been drawn. Headless, at 640 x 1136, frames drawn back to back as fast as
// they go. The baseline is an empty SDL program that presents one frame of
// that size (video started, a window and its renderer made, one clear and
// present, all closed again); the ratio of the two is printed last, with the
// start-up time.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "../tests/TestSupport.h"
#include "BenchSupport.h"
#include "app/GameApplication.h"
#include "engine/core/Device.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using bench::kWinH;
using bench::kWinW;

// The splash hands over once its worker is done; past this the run is broken.
constexpr auto kGiveUp = std::chrono::seconds(20);

bool titleIsRunning() {
    engine::Scene* scene = engine::Director::getInstance()->getCurrentScene();
    return scene && !scene->getChildren().empty() &&
           std::string(scene->getChildren().front()->getTypeName()) == "TitleScene";
}

void emptySdlProgram(benchmark::State& state) {
    // Headless like the start-up it is compared with, unless told otherwise.
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    for (auto _ : state) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        SDL_Window* window = SDL_CreateWindow("empty", 0, 0, static_cast<int>(kWinW), static_cast<int>(kWinH),
                                              SDL_WINDOW_HIDDEN);
        SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        if (renderer) {
            SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            SDL_DestroyRenderer(renderer);
        }
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!renderer) {
            state.SkipWithError("no window or renderer");
            break;
        }
    }
}
BENCHMARK(emptySdlProgram)->Unit(benchmark::kMillisecond);

void startupToTitle(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        {
            testsupport::HeadlessEngine engine(kWinW, kWinH);
            engine::Device::setLanguage(engine::Language::Japanese);

            const auto giveUp = std::chrono::steady_clock::now() + kGiveUp;
            GameApplication app;
            if (!app.launch()) {
                state.SkipWithError("the launch failed");
                break;
            }
            bool titled = false;
            while (!titled && std::chrono::steady_clock::now() < giveUp) {
                // A scene replaced during a frame runs, and is drawn, from the
                // next one: the title has been drawn once it is running.
                engine.frame();
                ++frames;
                titled = titleIsRunning();
            }

            state.PauseTiming();  // the teardown is not start-up
            if (!titled) {
                state.SkipWithError("the title scene never came");
                break;
            }
        }
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(startupToTitle)->Unit(benchmark::kMillisecond)->Iterations(20);

// The ratio, and the start-up's own time in milliseconds.
class StartupReporter : public bench::RatioReporter {
public:
    StartupReporter()
        : RatioReporter({{"start-up to the first title frame / an empty SDL program presenting one frame",
                          "startupToTitle/iterations:20", "emptySdlProgram"}}) {}
    void Finalize() override {
        RatioReporter::Finalize();
        const auto startup = m_perIteration.find("startupToTitle/iterations:20");
        if (startup != m_perIteration.end())
            std::printf("start-up to the first title frame: %.1f ms\n", startup->second * 1000.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    StartupReporter reporter;
    return bench::runBenchmarks(argc, argv, reporter);
}
