// The headless program with the game started the way the phone's start-up
// hook starts it, so reliability scripts can drive whole games in a process
// of their own (and be killed, or run under valgrind) whatever the desktop
// program's default start does.
#include <iostream>

#include "CommandLine.h"
#include "HeadlessRunner.h"
#include "app/StartupHook.h"
#include "engine/Application.h"

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error) || !options.headless) {
        std::cerr << "reliability-player: " << (error.empty() ? "needs --headless" : error) << "\n" << usageText();
        return 2;
    }
    HeadlessRunner runner(options);
    const int status = runner.run([] {
        startupHook();
        engine::Application::getInstance()->applicationDidFinishLaunching();
    });
    if (status != 0) std::cerr << "reliability-player: " << runner.error() << "\n";
    return status;
}
