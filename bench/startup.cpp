// Start-up as the player waits for it: the application object's launch, the
// splash while its worker preloads the sound effects, until the first frame
// of the title scene has been drawn. Headless, at 640 x 1136, frames drawn
// back to back as fast as they go. The baseline is one frame of an empty
// white scene; the ratio of the two is printed last, with the start-up time.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "../tests/TestSupport.h"
#include "BenchSupport.h"
#include "app/GameApplication.h"
#include "app/LocalizedString.h"
#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/ads/Ads.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "platform/AdManager.h"

namespace {

using bench::kWinH;
using bench::kWinW;

// The splash hands over once its worker is done; past this the run is broken.
constexpr auto kGiveUp = std::chrono::seconds(20);

bool titleIsRunning() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene && !scene->getChildren().empty() &&
           std::string(scene->getChildren().front()->getTypeName()) == "TitleScene";
}

void emptyWhiteFrame(benchmark::State& state) {
    testsupport::HeadlessEngine engine(kWinW, kWinH);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::ColorLayer::create(engine::Color4(255, 255, 255, 255)));
    engine::Director::getInstance()->runWithScene(scene);
    engine.frame();
    for (auto _ : state) engine.frame();
}
BENCHMARK(emptyWhiteFrame)->Unit(benchmark::kMillisecond);

void startupToTitle(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            testsupport::HeadlessEngine engine(kWinW, kWinH);
            engine::Device::setLanguage(engine::Language::Japanese);
            state.ResumeTiming();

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

            state.PauseTiming();
            if (!titled) {
                state.SkipWithError("the title scene never came");
                break;
            }
        }
        state.ResumeTiming();
    }
    engine::Device::setLanguage(engine::Language::English);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(startupToTitle)->Unit(benchmark::kMillisecond)->Iterations(20);

// The ratio, and the start-up's own time in milliseconds.
class StartupReporter : public bench::RatioReporter {
public:
    StartupReporter()
        : RatioReporter({{"start-up to the first title frame / one empty white frame",
                          "startupToTitle/iterations:20", "emptyWhiteFrame"}}) {}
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
