#include <iostream>

#include "CommandLine.h"
#include "GameHost.h"
#include "app/StartupHook.h"
#include "engine/Application.h"
#include "engine/Device.h"
#include "HeadlessRunner.h"
#include "KeywordServiceLauncher.h"
#include "WindowRunner.h"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        std::cerr << "solochain: " << error << "\n" << usageText();
        return 2;
    }
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    engine::Log::setVerbose(options.verbose);
    // Started first, while this process has one thread, and stopped when main returns.
    KeywordServiceLauncher keywordService;
    keywordService.startIfNeeded(options.keywordEndpoint);
    GameHost host;
    // The game exists before the window, so that it can choose the window's buffers.
    startupHook();
    if (engine::Application* app = engine::Application::getInstance()) app->initContextAttributes();
    if (options.headless) {
        HeadlessRunner runner(options);
        const int status = runner.run();
        if (status != 0) std::cerr << "solochain: " << runner.error() << "\n";
        return status;
    }
    WindowRunner runner(options);
    const int status = runner.run();
    if (status != 0) std::cerr << "solochain: " << runner.error() << "\n";
    return status;
}
