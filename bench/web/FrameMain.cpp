// The game frame of bench/game_frame.cpp (idleFrame/10) in the browser: a
// game scene with ten accepted words, every frame drawn by WebGL 2 into the
// page's canvas. The page (frame.html, through page.js) loads the game's
// files and fonts as for play; main() then times the frames and puts the
// result into document.title: "frame A ms B ms", A the time of a frame whose
// drawing has finished (as the desktop's software drawing has when its
// frame returns), B the time of a frame drawn back to back with others.
#include <GLES3/gl3.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PageBridge.h"
#include "Startup.h"
#include "WebGraphicsDevice.h"
#include "WebHttpTransport.h"
#include "WebPlatform.h"
#include "app/GameApplication.h"
#include "engine/core/BackgroundWorkers.h"
#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "game/MainScene.h"

namespace {

constexpr int kFrames = 120;
constexpr int kRepetitions = 5;
constexpr float kFrame = 1.0f / 60.0f;

void report(const std::string& title) {
    EM_ASM({ document.title = UTF8ToString($0); }, title.c_str());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

// Milliseconds per frame over kFrames frames, the median of kRepetitions.
template <typename Frame>
double timeFrames(Frame frame) {
    std::vector<double> runs;
    for (int r = 0; r < kRepetitions; ++r) {
        const double start = emscripten_get_now();
        for (int i = 0; i < kFrames; ++i) frame();
        runs.push_back((emscripten_get_now() - start) / kFrames);
    }
    return median(runs);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        report("frame failed: " + error);
        return 2;
    }
    std::unique_ptr<WebGraphicsDevice> device = WebGraphicsDevice::open(false);
    if (!device) {
        report("frame failed: no WebGL 2");
        return 1;
    }
    const engine::Size size(static_cast<float>(device->width()), static_cast<float>(device->height()));
    const engine::EngineConfig config = GameApplication::engineConfig();
    engine::View view(config.applicationName, size);
    engine::Renderer renderer(std::move(device));
    WebHttpTransport* http = nullptr;
    engine::EngineContext context(config, webPlatform(false, http));
    context.workers().setRunsOnMainThread(true);
    engine::Director* director = engine::Director::getInstance();
    director->setView(&view);
    director->setRenderer(&renderer);
    prepareEngine(options);

    // The scene as the desktop's benchmark sets it up.
    auto* files = engine::Files::getInstance();
    files->setSearchFolders({});
    for (const char* folder : {"Font", "Title", "Main", "Result", "System", "DB", "SE", "Text/en.lproj"})
        files->addSearchFolder(folder);
    context.adoptApplication(std::make_unique<GameApplication>());
    engine::SpriteFrameCache::getInstance()->loadSheet("texture_system.plist", "texture_system.png");
    engine::Settings::getInstance()->setBool("USER_DEFAULT_IS_FIRST_GAME", true);
    engine::Scene* scene = MainScene::createScene();
    director->startWith(scene);
    auto* game = static_cast<MainScene*>(scene->getChildren().front().get());
    for (int i = 0; i < 10; ++i) {
        game->removeTaggedChild(200);
        game->judge(true, "しりとり", "りり", true);
    }
    for (int i = 0; i < 120; ++i) director->runFrame(kFrame);

    // WebGL queues the drawing for the browser's GPU process, and its
    // glFinish does not wait for it: a one-pixel read-back does.
    const auto drawingDone = [] {
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    };
    const double finished = timeFrames([&] {
        director->runFrame(kFrame);
        drawingDone();
    });
    // Frames back to back, the queue kept full: what the page's thread
    // spends on a frame once the GPU process sets the pace.
    for (int i = 0; i < 600; ++i) director->runFrame(kFrame);
    const double submitted = timeFrames([&] { director->runFrame(kFrame); });
    drawingDone();
    char title[64];
    std::snprintf(title, sizeof title, "frame %.3f ms %.3f ms", finished, submitted);
    // The last frame stays on screen, to be looked at.
    director->runFrame(kFrame);
    solochain_page_ready();
    report(title);
    return 0;
}
