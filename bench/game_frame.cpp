// The cost of one frame of a game with a long history (1,000 words) against a
// short one (10): an idle frame, and a frame in which a word is accepted (the
// list reloads and scrolls). The ratios are printed last.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/GameApplication.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"
#include "engine/SpriteFrame.h"
#include "engine/View.h"
#include "game/MainScene.h"
#include "platform/AdManager.h"

using namespace engine;

namespace {

constexpr float kWinW = 640, kWinH = 1136;
constexpr int kFrames = 120;

// A running game scene whose history holds `words` accepted words.
class Game {
public:
    explicit Game(long words) : m_view("bench", Size(kWinW, kWinH)) {
        m_data = std::filesystem::temp_directory_path() / ("solochain-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_data);
        Director::reset();
        Settings::reset();
        auto* files = Files::getInstance();
        files->setResourceRoot(std::string(SOLOCHAIN_BINARY_DIR) + "/assets");
        files->setSearchPaths({});
        for (const char* folder : {"Font", "Title", "Main", "Result", "System", "DB", "SE", "Text/en.lproj"})
            files->addSearchPath(folder);
        files->setWritablePath(m_data.string());
        Audio::initialize(true);
        m_renderer = Renderer::createSoftware(static_cast<int>(kWinW), static_cast<int>(kWinH));
        Director* director = Director::getInstance();
        director->setView(&m_view);
        director->setRenderer(m_renderer.get());
        m_app = std::make_unique<GameApplication>();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture_system.plist", "texture_system.png");
        Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);

        Scene* scene = MainScene::createScene();
        director->runWithScene(scene);
        m_scene = static_cast<MainScene*>(scene->getChildren().front());
        // As the add-word button does before every turn, take the last mark
        // away, so marks do not pile up without frames in between.
        for (long i = 0; i < words; ++i) {
            m_scene->removeChildByTag(200);
            accept();
        }
        // Let the last slide-ins and marks run out.
        for (int i = 0; i < 120; ++i) director->mainLoop(1.0f / 60);
    }
    ~Game() {
        Director::reset();
        m_app.reset();
        AdManager::destroyInstance();
        Settings::reset();
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }
    void accept() { m_scene->judge(true, "しりとり", "りり", true); }
    void frame() { Director::getInstance()->mainLoop(1.0f / 60); }

private:
    View m_view;
    std::filesystem::path m_data;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<GameApplication> m_app;
    MainScene* m_scene = nullptr;
};

void idleFrame(benchmark::State& state) {
    Game game(state.range(0));
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) game.frame();
    state.counters["per_frame"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(idleFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

// The frame of an accepted word: judging, the list's reload and scroll, the
// new row and the right mark. Between two words (not timed) the mark and the
// slide-in run out, as they do while the player types.
void acceptWordFrame(benchmark::State& state) {
    Game game(state.range(0));
    for (auto _ : state) {
        game.accept();
        game.frame();
        state.PauseTiming();
        for (int i = 0; i < 80; ++i) game.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(acceptWordFrame)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(30);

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
        for (const char* name : {"idleFrame", "acceptWordFrame"}) {
            auto shortGame = m_perFrame.find(std::string(name) + "/10");
            auto longGame = m_perFrame.find(std::string(name) + "/1000");
            if (shortGame == m_perFrame.end()) shortGame = m_perFrame.find(std::string(name) + "/10/iterations:30");
            if (longGame == m_perFrame.end()) longGame = m_perFrame.find(std::string(name) + "/1000/iterations:30");
            if (shortGame != m_perFrame.end() && longGame != m_perFrame.end() && shortGame->second > 0)
                std::printf("%s, 1000 words / 10 words: %.2f\n", name, longGame->second / shortGame->second);
        }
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
