#pragma once
// Shared by the test programs: a headless engine with a fresh writable
// folder, a software renderer, silent audio and an event log kept in memory.
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Files.h"
#include "engine/HttpClient.h"
#include "engine/Settings.h"
#include "engine/TouchDispatcher.h"
#include "engine/View.h"
#include "engine/platform/sdl/SdlGraphicsDevice.h"
#include "engine/render/Renderer.h"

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

class HeadlessEngine {
public:
    // assetsDir: resource root ("" for the build's asset folder).
    explicit HeadlessEngine(float width = 640, float height = 1136, const std::string& assetsDir = "")
        : m_view("test", engine::Size(width, height)) {
        namespace fs = std::filesystem;
        m_dataDir = fs::temp_directory_path() / ("solochain-test-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(s_counter++));
        fs::remove_all(m_dataDir);
        fs::create_directories(m_dataDir);
        engine::Director::reset();
        engine::Settings::reset();
        auto* files = engine::Files::getInstance();
        files->setResourceRoot(assetsDir.empty() ? std::string(SOLOCHAIN_BINARY_DIR) + "/assets" : assetsDir);
        files->setSearchPaths({});
        files->setWritablePath(m_dataDir.string());
        engine::Audio::initialize(true);
        m_renderer = std::make_unique<engine::Renderer>(
            engine::makeSdlOffscreenDevice(static_cast<int>(width), static_cast<int>(height)));
        auto* director = engine::Director::getInstance();
        director->setView(&m_view);
        director->setRenderer(m_renderer.get());
        director->setContentScaleFactor(1.0f);
        engine::EventLog::setSink([this](const std::string& type, const engine::EventLog::Fields& f, double t) {
            m_events.push_back({type, f, t});
        });
    }
    ~HeadlessEngine() {
        // The HTTP worker posts to the director's queue: stop it first.
        engine::HttpClient::destroyInstance();
        engine::EventLog::setSink(nullptr);
        engine::Director::reset();
        engine::Settings::reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }

    // Advances the virtual clock frame by frame.
    void pump(double seconds, float frame = 1.0f / 60.0f) {
        int frames = static_cast<int>(seconds / frame + 0.5);
        for (int i = 0; i < frames; ++i) engine::Director::getInstance()->mainLoop(frame);
    }
    void frame() { engine::Director::getInstance()->mainLoop(1.0f / 60.0f); }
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

private:
    static inline int s_counter = 0;
    engine::View m_view;
    std::unique_ptr<engine::Renderer> m_renderer;
    std::filesystem::path m_dataDir;
    std::vector<Event> m_events;
};

}  // namespace testsupport
