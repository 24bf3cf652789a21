#pragma once
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/EngineConfig.h"
#include "engine/platform/Platform.h"

namespace engine {

class ActionManager;
class Application;
class Audio;
class BackgroundWorkers;
class Device;
class Director;
class EventLog;
class Files;
class FontCache;
class HttpClient;
class ImageCodec;
class LineBreakFinder;
class UrlOpener;
class Object;
class Scheduler;
class Settings;
class SpriteFrameCache;
class TextInput;
class TextureCache;
class TouchDispatcher;

// The one owner of everything the engine keeps for a run: the runner (window,
// headless, a test) makes it and drops it; the getInstance()-style accessors
// are views of the current one. There is at most one at a time.
//
// Teardown, in this order: background workers waited for, HTTP stopped,
// scenes and overlay released, the application object, singletons of the
// layers above, the caches, audio, the rest.
class EngineContext {
public:
    explicit EngineContext(EngineConfig config = {}, Platform platform = {});
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The context of the run; aborts with a message when there is none.
    // Workers may call it while they run (the context outlives them).
    static EngineContext& current();
    static bool exists();

    const EngineConfig& config() const { return m_config; }
    Director& director() { return *m_director; }
    Scheduler& scheduler();
    ActionManager& actions();
    TouchDispatcher& touches();
    TextInput& textInput();
    Files& files() { return *m_files; }
    Settings& settings() { return *m_settings; }
    Audio& audio() { return *m_audio; }
    // Made on first use: its worker thread starts only when something talks HTTP.
    HttpClient& http();
    EventLog& events() { return *m_events; }
    Device& device() { return *m_device; }
    TextureCache& textures() { return *m_textures; }
    SpriteFrameCache& spriteFrames() { return *m_spriteFrames; }
    FontCache& fonts() { return *m_fonts; }
    LineBreakFinder& lineBreaks() { return *m_platform.lineBreaks; }
    // Null when the platform opens no addresses.
    UrlOpener* urls() const { return m_platform.urls.get(); }
    // Safe to use from any thread.
    ImageCodec& images() { return *m_platform.images; }
    BackgroundWorkers& workers() { return *m_workers; }
    // Objects handed to the end-of-frame release (see Object::autorelease).
    std::vector<Object*>& autoreleased() { return m_autoreleased; }

    // The application object. It registers itself when made; adopt() also
    // hands its ownership to the context.
    Application* application() const { return m_application; }
    void adoptApplication(std::unique_ptr<Application> app);
    void setApplication(Application* app) { m_application = app; }

    // The one T of this run for the layers above the engine (the game's
    // singletons), made by make() on first use and destroyed with the
    // context, after the scenes, in reverse order of making. Main thread.
    template <class T, class Make>
    T& singleton(Make make) {
        const std::type_index key(typeid(T));
        for (auto& s : m_singletons)
            if (s.key == key) return *static_cast<T*>(s.object.get());
        std::unique_ptr<T> made = make();
        T* raw = made.get();
        m_singletons.push_back({key, Holder(made.release(), [](void* p) { delete static_cast<T*>(p); })});
        return *raw;
    }
    template <class T>
    T& singleton() {
        return singleton<T>([] { return std::make_unique<T>(); });
    }

    // One frame of a run without a window, made to repeat whatever the speed
    // of the machine when the scheduler holds hand-overs: after the frame,
    // every background worker is waited for, and while an HTTP answer is out
    // up to dt of real time goes by waiting for it; what they handed over is
    // then released, to land in the next frame.
    void stepHeadless(float dt);

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Singleton {
        std::type_index key;
        Holder object;
    };

    EngineConfig m_config;
    Platform m_platform;
    std::vector<Object*> m_autoreleased;
    std::unique_ptr<EventLog> m_events;
    std::unique_ptr<Device> m_device;
    std::unique_ptr<Files> m_files;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Audio> m_audio;
    std::unique_ptr<Director> m_director;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<SpriteFrameCache> m_spriteFrames;
    std::unique_ptr<FontCache> m_fonts;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<BackgroundWorkers> m_workers;
    Application* m_application = nullptr;
    std::unique_ptr<Application> m_ownedApplication;
    std::vector<Singleton> m_singletons;
};

}  // namespace engine
