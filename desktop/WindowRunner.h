#pragma once
#include <functional>
#include <string>

#include "CommandLine.h"
#include "Startup.h"
#include "app/GameApplication.h"
#include "engine/core/EngineConfig.h"

// Runs the program in a window: mouse presses are touches, SDL's text
// input feeds the focused edit box, closing the window quits, minimising
// it sends the application to the background.
class WindowRunner {
public:
    // The engine context it makes for the run is configured by config.
    explicit WindowRunner(Options options, engine::EngineConfig config = GameApplication::engineConfig())
        : m_options(std::move(options)), m_config(std::move(config)) {}
    // 0 when the window was closed; 1 when no window could be made (see error()).
    int run(const std::function<void()>& start = startApplication);
    const std::string& error() const { return m_error; }

private:
    Options m_options;
    engine::EngineConfig m_config;
    std::string m_error;
};
