#include <iostream>
#include <memory>

#include "BuildSettings.h"
#include "CommandLine.h"
#include "GameHost.h"
#include "HeadlessRunner.h"
#include "KeywordServiceLauncher.h"
#include "WindowRunner.h"
#include "engine/core/Device.h"
#include "engine/core/Log.h"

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
    if (options.version) {
        std::cout << "solochain " << settings::kAppVersion << "\n";
        return 0;
    }
    engine::Log::setVerbose(options.verbose);
    // Started first, while this process has one thread, so that it has
    // loaded by the first lookup; asked again before each lookup; stopped
    // when main returns.
    const auto keywordService = KeywordServiceLauncher::forGame(options.keywordEndpoint);
    keywordService->startIfNeeded();
    // --host java: the JVM of the Java host, which goes after the runner and
    // its engine context, last of all.
    std::unique_ptr<JavaHostScope> javaHost;
    if (options.javaHost && !(javaHost = JavaHostScope::start(error))) {
        std::cerr << "solochain: " << error << "\n";
        return 2;
    }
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
