// The game in the page. main() takes the desktop's command line (the page
// builds it from its query) and either starts play, stepped by the page once
// per animation frame through solochain_frame, or plays a script on the
// virtual clock, as the desktop's headless run does, and reports its end to
// the page.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PageBridge.h"
#include "Startup.h"
#include "WebGraphicsDevice.h"
#include "WebHttpTransport.h"
#include "WebPlatform.h"
#include "WebTextInput.h"
#include "app/GameApplication.h"
#include "engine/core/Application.h"
#include "engine/core/BackgroundWorkers.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/script/SceneInspector.h"
#include "engine/script/ScriptPlayer.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// What a run keeps between the page's calls.
struct Run {
    std::unique_ptr<engine::View> view;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::EngineContext> context;
    WebTextInput textInput;
    WebHttpTransport* http = nullptr;
    bool titleReached = false;
    bool titleShown = false;
    bool pageReady = false;
    bool touching = false;
};
std::unique_ptr<Run> s_run;  // as long as the page

// Makes the context, the view and the drawing for a canvas of the page.
bool makeRun(const Options& options, bool scripted, std::string& error) {
    std::unique_ptr<WebGraphicsDevice> device = WebGraphicsDevice::open(scripted);
    if (!device) {
        error = "this browser gives no WebGL 2";
        return false;
    }
    s_run = std::make_unique<Run>();
    const float w = static_cast<float>(device->width()), h = static_cast<float>(device->height());
    const engine::EngineConfig config = GameApplication::engineConfig();
    s_run->view = std::make_unique<engine::View>(config.applicationName, engine::Size(w, h));
    s_run->renderer = std::make_unique<engine::Renderer>(std::move(device));
    s_run->context = std::make_unique<engine::EngineContext>(config, webPlatform(scripted, s_run->http));
    // No threads in the page: the splash's preloading runs on the main loop.
    s_run->context->workers().setRunsOnMainThread(true);
    engine::Director* director = engine::Director::getInstance();
    director->setView(s_run->view.get());
    director->setRenderer(s_run->renderer.get());
    prepareEngine(options);
    return true;
}

void playScript(const Options& options) {
    std::string error;
    std::vector<std::string> lines;
    if (!readScript(options.script, lines, error) || !makeRun(options, true, error)) {
        solochain_script_finished(2, error.c_str());
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    director->setDrawPolicy(engine::Director::DrawPolicy::WhenAsked);
    director->getScheduler()->holdHandOvers(true);
    if (options.seed) engine::Device::seed(*options.seed);
    const std::string out = options.outDir.empty() ? std::string("/out") : options.outDir;
    std::ofstream events;
    if (!openEventLog(out, events, error)) {
        solochain_script_finished(2, error.c_str());
        return;
    }
    logEventsTo(events);

    startApplication();
    s_run->context->stepHeadless(kFrame);
    engine::ScriptPlayer player(std::move(lines), out, s_run->view->getFrameSize().height);
    int status = 0;
    std::string message;
    if (player.runToEnd() == engine::ScriptPlayer::Status::Failed) {
        status = 1;
        message = options.script + ":" + std::to_string(player.failedLine()) + ": " + player.error();
    }
    engine::EventLog::setSink(nullptr);
    solochain_script_finished(status, message.c_str());
}

void play(const Options& options) {
    std::string error;
    if (!makeRun(options, false, error)) {
        std::fprintf(stderr, "solochain: %s\n", error.c_str());
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    // The splash scene's frames are never on screen (the page steps the game
    // to the title before the browser paints): they are not drawn, so the
    // first frame drawn, and the only one the browser's first paint waits
    // for, is the title's.
    director->setDrawPolicy(engine::Director::DrawPolicy::WhenAsked);
    director->getTextInput()->setHost(&s_run->textInput);
    // The page learns when the title is first on screen (start-up figures).
    engine::EventLog::setSink([](const std::string& type, const engine::EventLog::Fields& fields, double) {
        if (type != "scene" || s_run->titleReached) return;
        for (const auto& f : fields)
            if (f.first == "scene" && f.second.asString() == "TitleScene") {
                s_run->titleReached = true;
                engine::Director::getInstance()->setDrawPolicy(engine::Director::DrawPolicy::WhenChanged);
            }
    });
    startApplication();
    solochain_run_frames();
}

enum InputKind {
    kTouchBegan = 1,
    kTouchMoved,
    kTouchEnded,
    kTouchCancelled,
    kCommit,
    kKeys,
    kComposition,
    kPaste,
    kReturn,
    kBackspace,
    kRomajiSwitch,
};

// What the player did since the last frame, in order.
void takeInput() {
    engine::Director* director = engine::Director::getInstance();
    engine::TouchDispatcher* touches = director->getTouchDispatcher();
    engine::TextInput* input = director->getTextInput();
    const float height = s_run->view->getFrameSize().height;
    int kind = 0;
    float x = 0, y = 0;
    char* text = nullptr;
    while (solochain_input_take(&kind, &x, &y, &text)) {
        const std::string t = text ? text : "";
        std::free(text);
        text = nullptr;
        director->noteChange();
        const engine::Vec2 at(x, height - y);
        switch (kind) {
            case kTouchBegan:
                if (!s_run->touching) touches->touchBegan(0, at);
                s_run->touching = true;
                break;
            case kTouchMoved:
                if (s_run->touching) touches->touchMoved(0, at);
                break;
            case kTouchEnded:
            case kTouchCancelled:
                if (!s_run->touching) break;
                s_run->touching = false;
                if (kind == kTouchEnded)
                    touches->touchEnded(0, at);
                else
                    touches->touchCancelled(0, at);
                break;
            case kCommit:
                input->commitText(t);
                break;
            case kKeys:
                input->typeCharacters(t);
                break;
            case kComposition:
                input->setComposition(t);
                break;
            case kPaste:
                s_run->textInput.setPasted(t);
                input->pressKey(engine::TextInput::Key::Paste);
                break;
            case kReturn:
                input->pressKey(engine::TextInput::Key::Return);
                break;
            case kBackspace:
                input->pressKey(engine::TextInput::Key::Backspace);
                break;
            case kRomajiSwitch:
                input->pressKey(engine::TextInput::Key::ToggleRomaji);
                break;
            default:
                break;
        }
    }
}

}  // namespace

extern "C" {

// One frame of play, dt seconds after the last.
EMSCRIPTEN_KEEPALIVE void solochain_frame(double dt) {
    if (!s_run) return;
    engine::Director* director = engine::Director::getInstance();
    takeInput();
    s_run->http->pump();
    s_run->context->workers().runQueued();
    // In the background the game stands still; that time is not played.
    if (!director->isFrameLoopRunning()) return;
    const unsigned long drawn = director->getDrawnFrameCount();
    director->runFrame(static_cast<float>(dt));
    const bool drew = director->getDrawnFrameCount() != drawn;
    if (drew && !s_run->pageReady) {
        s_run->pageReady = true;
        solochain_page_ready();
    }
    if (drew && s_run->titleReached && !s_run->titleShown) {
        s_run->titleShown = true;
        solochain_title_shown();
    }
}

// The page went to the background (hidden) or came back.
EMSCRIPTEN_KEEPALIVE void solochain_set_foreground(int foreground) {
    if (!s_run) return;
    engine::Application* app = engine::Application::getInstance();
    engine::Director* director = engine::Director::getInstance();
    if (foreground) {
        if (app)
            app->enterForeground();
        else
            director->startFrameLoop();
        director->requestDraw();
    } else if (app) {
        app->enterBackground();
    } else {
        director->stopFrameLoop();
    }
}

// The scene tree as the script's dump writes it, for the browser tests of
// play; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* solochain_scene_json() {
    static std::string json;
    json = s_run ? engine::inspect::dumpJson() : std::string("null");
    return json.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "solochain: %s\n", error.c_str());
        if (!options.script.empty()) solochain_script_finished(2, error.c_str());
        return 2;
    }
    if (options.headless)
        playScript(options);
    else
        play(options);
    return 0;
}
