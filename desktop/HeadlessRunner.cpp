#include "HeadlessRunner.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "KeywordServiceLauncher.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"
#include "engine/script/ScriptPlayer.h"

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

}  // namespace

int HeadlessRunner::run(const std::function<void()>& start) {
    m_error.clear();
    std::vector<std::string> lines;
    if (!readScript(m_options.script, lines, m_error)) return 2;

    const fs::path out = m_options.outDir.empty() ? fs::path(".") : fs::path(m_options.outDir);
    std::ofstream events;
    if (!openEventLog(out.string(), events, m_error)) return 2;

    const int width = m_options.width > 0 ? m_options.width : 640;
    const int height = m_options.height > 0 ? m_options.height : 1136;
    engine::View view(m_config.applicationName, engine::Size(static_cast<float>(width), static_cast<float>(height)));
    std::unique_ptr<engine::GraphicsDevice> device = engine::makeSdlOffscreenDevice(width, height);
    if (!device) {
        m_error = "cannot make a drawing surface of " + std::to_string(width) + "x" + std::to_string(height);
        return 2;
    }
    auto renderer = std::make_unique<engine::Renderer>(std::move(device));
    // No sound device: the audio only records.
    engine::Platform platform = engine::sdl::desktopPlatform(false);
    KeywordServiceLauncher::guardLookups(platform);
    engine::EngineContext context(m_config, std::move(platform));
    engine::Director* director = engine::Director::getInstance();
    // State advances every frame; pixels are made only for what needs them
    // (a screenshot draws its own frame, a capture asks for the next).
    director->setDrawPolicy(engine::Director::DrawPolicy::WhenAsked);
    // What workers and HTTP answers hand over lands in frames fixed by the
    // script, not by the machine's speed (see EngineContext::stepHeadless).
    director->getScheduler()->holdHandOvers(true);
    director->setView(&view);
    director->setRenderer(renderer.get());
    prepareEngine(m_options);
    if (m_options.seed) engine::Device::seed(*m_options.seed);
    logEventsTo(events);

    start();
    context.stepHeadless(kFrame);

    engine::ScriptPlayer player(std::move(lines), out.string(), static_cast<float>(height));
    int status = 0;
    if (player.runToEnd() == engine::ScriptPlayer::Status::Failed) {
        m_error = m_options.script + ":" + std::to_string(player.failedLine()) + ": " + player.error();
        status = 1;
    }

    m_virtualSeconds = director->getTotalTime();
    m_drawnFrames = director->getDrawnFrameCount();
    // What the teardown does is not part of the run.
    engine::EventLog::setSink(nullptr);
    return status;
}
