#pragma once
#include <functional>
#include <string>

#include "CommandLine.h"
#include "Startup.h"
#include "app/GameApplication.h"
#include "engine/core/EngineConfig.h"

// Runs the program without a window: software drawing, silent audio, fixed
// 1/60 s frames on the virtual clock, driven by a script (played by the
// engine's ScriptPlayer).
class HeadlessRunner {
public:
    // The engine context it makes for the run is configured by config.
    explicit HeadlessRunner(Options options, engine::EngineConfig config = GameApplication::engineConfig())
        : m_options(std::move(options)), m_config(std::move(config)) {}

    // 0 when the script ran to its end; 1 at the first failing command, with
    // error() naming its line; 2 when the script cannot be read or the
    // output folder cannot be written. start builds what is shown.
    int run(const std::function<void()>& start = startApplication);
    const std::string& error() const { return m_error; }
    // Of the last run: the virtual time it covered, and the frames it drew.
    double virtualSeconds() const { return m_virtualSeconds; }
    unsigned long drawnFrames() const { return m_drawnFrames; }

private:
    Options m_options;
    engine::EngineConfig m_config;
    std::string m_error;
    double m_virtualSeconds = 0;
    unsigned long m_drawnFrames = 0;
};
