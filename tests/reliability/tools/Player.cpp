// The headless program with the game started the way the phone's start-up
// hook starts it, so reliability scripts can drive whole games in a process
// of their own (and be killed, or run under valgrind) whatever the desktop
// program's default start does.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "CommandLine.h"
#include "HeadlessRunner.h"
#include "app/StartupHook.h"
#include "engine/core/Application.h"
#include "engine/core/EngineContext.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error) || !options.headless) {
        std::cerr << "reliability-player: " << (error.empty() ? "needs --headless" : error) << "\n" << usageText();
        return 2;
    }
    HeadlessRunner runner(options);
    const int status = runner.run([] {
        startApplication();
        // The splash hands over to the title when its sounds are loaded, on a
        // real thread: wait for it in real time, so that a script's timing
        // counts from the title however fast the machine (or slow valgrind).
        engine::Director* director = engine::Director::getInstance();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            engine::Scene* scene = director->getCurrentScene();
            if (scene && !scene->getChildren().empty() &&
                std::string(scene->getChildren().front()->getTypeName()) == "TitleScene")
                break;
            engine::EngineContext::current().stepHeadless(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    if (status != 0) std::cerr << "reliability-player: " << runner.error() << "\n";
    return status;
}
