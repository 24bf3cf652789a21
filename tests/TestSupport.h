#pragma once
// Shared by the test programs: a headless engine context on the desktop's
// platform without a sound device, with a fresh writable folder, a software
// renderer and an event log kept in memory. Dropping it drops everything the run made.
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace testsupport {

struct Event {
    std::string type;
    engine::EventLog::Fields fields;
    double time;
    std::string field(const std::string& key) const {
        for (const auto& f : fields)
            if (f.first == key) return f.second.asString();
        return {};
    }
};


// The settings file of a writable folder read afresh, as the next run reads it.
inline engine::Settings storedSettings(const engine::Files& files) {
    const engine::EngineConfig config = GameApplication::engineConfig();
    return engine::Settings(files, config.settingsFileName, config.settingsFormatTag);
}
inline engine::Settings storedSettings() { return storedSettings(*engine::Files::getInstance()); }

class HeadlessEngine {
public:
    // assetsDir: resource root ("" for the build's asset folder).
    explicit HeadlessEngine(float width = 640, float height = 1136, const std::string& assetsDir = "")
        : m_dataDir(freshFolder()),
          m_view("test", engine::Size(width, height)),
          m_renderer(std::make_unique<engine::Renderer>(
              engine::makeSdlOffscreenDevice(static_cast<int>(width), static_cast<int>(height)))),
          m_context(std::make_unique<engine::EngineContext>(GameApplication::engineConfig(), engine::sdl::desktopPlatform(false))) {
        auto* files = engine::Files::getInstance();
        files->setResourceRoot(assetsDir.empty() ? std::string(SOLOCHAIN_BINARY_DIR) + "/assets" : assetsDir);
        files->setWritableFolder(m_dataDir.string());
        auto* director = engine::Director::getInstance();
        director->setView(&m_view);
        director->setRenderer(m_renderer.get());
        engine::EventLog::setSink([this](const std::string& type, const engine::EventLog::Fields& f, double t) {
            m_events.push_back({type, f, t});
        });
    }
    ~HeadlessEngine() {
        m_context.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // Advances the virtual clock frame by frame, as the headless runner does.
    void pump(double seconds, float frame = 1.0f / 60.0f) {
        int frames = static_cast<int>(seconds / frame + 0.5);
        for (int i = 0; i < frames; ++i) m_context->stepHeadless(frame);
    }
    void frame() { m_context->stepHeadless(1.0f / 60.0f); }
    // World coordinates (y up).
    void tap(float x, float y) {
        auto* d = engine::Director::getInstance()->getTouchDispatcher();
        d->touchBegan(0, {x, y});
        frame();
        d->touchEnded(0, {x, y});
        frame();
    }
    std::vector<Event> events(const std::string& type) const {
        std::vector<Event> out;
        for (const auto& e : m_events)
            if (e.type == type) out.push_back(e);
        return out;
    }
    const std::vector<Event>& allEvents() const { return m_events; }
    void clearEvents() { m_events.clear(); }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    engine::Renderer* renderer() const { return m_renderer.get(); }
    engine::EngineContext& context() { return *m_context; }

private:
    static std::filesystem::path freshFolder() {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() /
                             ("solochain-test-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        return dir;
    }

    static inline int s_counter = 0;
    std::filesystem::path m_dataDir;
    std::vector<Event> m_events;  // outlives the context: its teardown may still record
    engine::View m_view;
    std::unique_ptr<engine::Renderer> m_renderer;
    std::unique_ptr<engine::EngineContext> m_context;
};

}  // namespace testsupport
