/*
 * Owns the engine's services and fixes the order in which they come and go. The constructor
 * publishes the context, fills gaps in the platform and builds the services on it. The destructor
 * stops the threads, then lets go of scenes, application and singletons, then the caches, and last
 * the services those may still call. Other code reaches the services through current(), so just
 * one context may exist at a time. The HTTP client is made at first use, and stepHeadless() drives
 * frames without a window.
 */
#include "engine/core/EngineContext.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/core/Application.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/BackgroundWorkers.h"
#include "engine/core/Device.h"
#include "engine/core/EventLog.h"
#include "engine/core/Object.h"
#include "engine/core/Scheduler.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/FontFace.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/FontCache.h"
#include "net/OfflineHttpTransport.h"

namespace engine {

namespace {
EngineContext* s_current = nullptr;

class NoFonts : public FontRasterizer {
public:
    std::unique_ptr<FontFace> openFace(const std::string&, int, int) override { return nullptr; }
};

class NoLineBreaks : public LineBreakFinder {
public:
    void find(std::string_view, std::vector<Break>& out) override { out.clear(); }
};

class NoImages : public ImageCodec {
public:
    bool decode(std::string_view, Image&) override { return false; }
    std::string encode(const Image&, Format, int) override { return {}; }
};
}  // namespace

EngineContext::EngineContext(EngineConfig config, Platform platform)
    : m_config(std::move(config)), m_platform(std::move(platform)) {
    if (s_current) {
        std::fprintf(stderr, "engine: a second engine context while one exists\n");
        std::abort();
    }
    // Set before any service is made, so a constructor that calls current() finds this context,
    // though services made after it are still null.
    s_current = this;
    if (!m_platform.fonts) m_platform.fonts = std::make_unique<NoFonts>();
    if (!m_platform.lineBreaks) m_platform.lineBreaks = std::make_unique<NoLineBreaks>();
    if (!m_platform.images) m_platform.images = std::make_unique<NoImages>();
    m_events = std::make_unique<EventLog>();
    m_device = std::make_unique<Device>();
    m_files = std::make_unique<Files>(m_config.writableFolderName, m_platform.storage.get());
    m_settings = std::make_unique<Settings>(*m_files, m_config.settingsFileName, m_config.settingsFormatTag);
    m_audio = std::make_unique<Audio>(std::move(m_platform.audio));
    m_director = std::make_unique<Director>();
    m_textures = std::make_unique<TextureCache>();
    m_spriteFrames = std::make_unique<SpriteFrameCache>();
    m_fonts = std::make_unique<FontCache>(*m_platform.fonts);
    m_workers = std::make_unique<BackgroundWorkers>();
    m_workers->setThreadEnd(std::move(m_platform.endWorkerThread));
}

EngineContext::~EngineContext() {
    // No worker may outlive what it uses: each is waited for however long it takes.
    m_workers.reset();
    // The transport's threads post to the director's queue: they stop first.
    m_http.reset();
    // Scenes go while the director, the caches and audio still stand, since node destructors may
    // reach for them.
    m_director->releaseScenes();
    m_ownedApplication.reset();
    m_application = nullptr;
    // Taken from the back until none is left, so a singleton that a destructor adds meanwhile is
    // destroyed too.
    while (!m_singletons.empty()) {
        // Popped first: a destructor that asks for its own kind finds none.
        Holder last = std::move(m_singletons.back().object);
        m_singletons.pop_back();
        last.reset();
    }
    // Releases what the destructors above autoreleased while the caches and the director still
    // exist; the second drain does the same for the caches.
    AutoreleasePool::drain();
    m_spriteFrames.reset();
    m_textures.reset();
    m_fonts.reset();
    AutoreleasePool::drain();
    m_audio.reset();
    m_director.reset();
    m_settings.reset();
    m_files.reset();
    m_device.reset();
    m_events.reset();
    // Cleared last, so that the destructors run above can still call current().
    s_current = nullptr;
}

EngineContext& EngineContext::current() {
    if (!s_current) {
        std::fprintf(stderr, "engine: used with no engine context\n");
        std::abort();
    }
    return *s_current;
}

bool EngineContext::exists() { return s_current != nullptr; }

Scheduler& EngineContext::scheduler() { return *m_director->getScheduler(); }

ActionManager& EngineContext::actions() { return *m_director->getActionManager(); }

TouchDispatcher& EngineContext::touches() { return *m_director->getTouchDispatcher(); }

TextInput& EngineContext::textInput() { return *m_director->getTextInput(); }

HttpClient& EngineContext::http() {
    if (!m_http) {
        // The platform's transport is handed over to the client; with none given, an offline one
        // takes its place, so callers get a client either way.
        std::unique_ptr<HttpTransport> transport = std::move(m_platform.http);
        if (!transport) transport = std::make_unique<OfflineHttpTransport>();
        m_http = std::make_unique<HttpClient>(std::move(transport));
    }
    return *m_http;
}

void EngineContext::adoptApplication(std::unique_ptr<Application> app) {
    // The new application registered itself when constructed, so the destructor of a former one,
    // run here, finds another in the slot and leaves it alone.
    m_ownedApplication = std::move(app);
    m_application = m_ownedApplication.get();
}

void EngineContext::stepHeadless(float dt) {
    m_director->runFrame(dt);
    // Waited for after the frame, so that work it started is normally done before the next frame
    // begins.
    if (!m_workers->waitForAll(60))
        std::fprintf(stderr, "engine: a background worker still runs after 60 s; going on without it\n");
    // Frames cost next to nothing without a window: while an answer is out the
    // clock keeps to real time, so that one that comes within a frame lands in
    // the next frame, not some frames later, however fast the frames run.
    Scheduler& s = scheduler();
    if (!s.holdsHandOvers()) return;
    if (m_http && m_http->pendingCount() > 0) m_http->waitForAnswers(dt);
    s.releaseHandOvers();
}

}  // namespace engine
