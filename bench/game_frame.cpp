// The cost of one frame of a game with a long history (1,000 words) against a
// short one (10): an idle frame, and a frame in which a word is accepted (the
// list reloads and scrolls). And a drawn game frame against the least a frame
// of that size can cost: one full-screen opaque texture copy by SDL's software
// renderer. The ratios are printed last.
#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "app/GameApplication.h"
#include "engine/audio/Audio.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/MainScene.h"
#include "platform/AdManager.h"

using namespace engine;

namespace {

constexpr int kFrames = 120;

// A running game scene whose history holds `words` accepted words.
class Game {
public:
    explicit Game(long words) {
        m_data = std::filesystem::temp_directory_path() / ("solochain-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_data);
        auto* files = Files::getInstance();
        files->setResourceRoot(std::string(SOLOCHAIN_BINARY_DIR) + "/assets");
        files->setSearchFolders({});
        for (const char* folder : {"Font", "Title", "Main", "Result", "System", "DB", "SE", "Text/en.lproj"})
            files->addSearchFolder(folder);
        files->setWritableFolder(m_data.string());
        Director* director = Director::getInstance();
        m_screen.context().adoptApplication(std::make_unique<GameApplication>());
        SpriteFrameCache::getInstance()->loadSheet("texture_system.plist", "texture_system.png");
        Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);

        Scene* scene = MainScene::createScene();
        director->startWith(scene);
        m_scene = static_cast<MainScene*>(scene->getChildren().front().get());
        // As the add-word button does before every turn, take the last mark
        // away, so marks do not pile up without frames in between.
        for (long i = 0; i < words; ++i) {
            m_scene->removeTaggedChild(200);
            accept();
        }
        // Let the last slide-ins and marks run out.
        for (int i = 0; i < 120; ++i) director->runFrame(1.0f / 60);
    }
    ~Game() {
        std::error_code ec;
        std::filesystem::remove_all(m_data, ec);
    }
    void accept() { m_scene->judge(true, "しりとり", "りり", true); }
    void frame() { Director::getInstance()->runFrame(1.0f / 60); }

private:
    bench::Screen m_screen;
    std::filesystem::path m_data;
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

// What SDL's software renderer needs at the least to put a frame of the
// game's size together: one opaque texture the size of the screen, copied
// without blending; as many copies per iteration as idleFrame draws frames.
void opaqueCopy(benchmark::State& state) {
    const int w = static_cast<int>(bench::kWinW), h = static_cast<int>(bench::kWinH);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7);
    SDL_UpdateTexture(picture, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i) {
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
BENCHMARK(opaqueCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::RatioReporter reporter({
        {"idleFrame, 1000 words / 10 words", "idleFrame/1000", "idleFrame/10"},
        {"a game frame of 10 words / one full-screen opaque copy", "idleFrame/10", "opaqueCopy"},
        {"acceptWordFrame, 1000 words / 10 words", "acceptWordFrame/1000/iterations:30",
         "acceptWordFrame/10/iterations:30"},
    });
    return bench::runBenchmarks(argc, argv, reporter);
}
