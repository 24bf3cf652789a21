#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/Device.h"
#include "engine/Director.h"
#include "engine/EventLog.h"
#include "engine/Files.h"
#include "engine/Scheduler.h"
#include "engine/core/Value.h"

namespace engine {

// Every member runs on the main thread. Preloads from other threads only
// read the file there and hand the bytes over through the main-thread queue,
// because nothing promises that the mixer's decoders may run off it.
struct Audio::Backend {
    virtual ~Backend() = default;
    virtual bool silent() const = 0;
    // Decodes the file's bytes and keeps the effect under its name; empty
    // bytes (a missing file) keep nothing.
    virtual void store(const std::string& file, const std::string& bytes) = 0;
    virtual bool has(const std::string& file) const = 0;
    virtual unsigned play(const std::string& file, bool loop, float pan, float gain) = 0;
    virtual void stopAll() = 0;
    virtual void setVolume(float volume) = 0;
};

namespace {

Audio* s_audio = nullptr;
std::thread::id s_mainThread;

// Remembers which effects were loaded and hands out ids; makes no sound.
class SilentBackend : public Audio::Backend {
public:
    bool silent() const override { return true; }
    void store(const std::string& file, const std::string& bytes) override {
        if (!bytes.empty()) m_loaded.insert(file);
    }
    bool has(const std::string& file) const override { return m_loaded.count(file) != 0; }
    unsigned play(const std::string& file, bool, float, float) override {
        return has(file) ? ++m_nextId : 0;
    }
    void stopAll() override {}
    void setVolume(float) override {}

private:
    std::set<std::string> m_loaded;
    unsigned m_nextId = 0;
};

class MixerBackend : public Audio::Backend {
public:
    static std::unique_ptr<MixerBackend> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
        Mix_Init(MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        Mix_AllocateChannels(16);
        if (!Mix_HasChunkDecoder("MP3"))
            Log::debug("audio", "no MP3 decoder in SDL_mixer: MP3 effects will not play");
        return std::unique_ptr<MixerBackend>(new MixerBackend());
    }
    ~MixerBackend() override {
        Mix_HaltChannel(-1);
        for (auto& c : m_chunks) Mix_FreeChunk(c.second);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool silent() const override { return false; }
    void store(const std::string& file, const std::string& bytes) override {
        if (bytes.empty() || m_chunks.count(file)) return;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!rw) return;
        // Decodes the whole effect now, so the bytes may go afterwards.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        if (chunk) m_chunks[file] = chunk;
    }
    bool has(const std::string& file) const override { return m_chunks.count(file) != 0; }
    unsigned play(const std::string& file, bool loop, float pan, float gain) override {
        auto it = m_chunks.find(file);
        if (it == m_chunks.end()) return 0;
        // The chunk's volume carries the gain; the master volume on top of it
        // carries the effects volume.
        Mix_VolumeChunk(it->second, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        if (channel < 0) return 0;
        float p = std::clamp(pan, -1.0f, 1.0f);
        Uint8 left = static_cast<Uint8>(255 * (p > 0 ? 1 - p : 1));
        Uint8 right = static_cast<Uint8>(255 * (p < 0 ? 1 + p : 1));
        Mix_SetPanning(channel, left, right);
        return ++m_nextId;
    }
    void stopAll() override { Mix_HaltChannel(-1); }
    void setVolume(float volume) override {
        // Reaches the channels already playing and those allocated later.
        Mix_MasterVolume(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    }

private:
    MixerBackend() = default;
    std::map<std::string, Mix_Chunk*> m_chunks;
    unsigned m_nextId = 0;
};

bool onMainThread() { return std::this_thread::get_id() == s_mainThread; }

std::string readEffect(const std::string& file) {
    Files* files = Files::getInstance();
    std::string path = files->fullPathForFilename(file);
    return path.empty() ? std::string() : files->getDataFromFile(path);
}

}  // namespace

Audio::Audio() : m_backend(std::make_unique<SilentBackend>()) {}

Audio::~Audio() = default;

Audio* Audio::getInstance() {
    if (!s_audio) initialize(true);
    return s_audio;
}

void Audio::initialize(bool silent) {
    s_mainThread = std::this_thread::get_id();
    if (!s_audio) s_audio = new Audio();
    s_audio->m_backend.reset();  // a mixer must close before another opens
    if (!silent) s_audio->m_backend = MixerBackend::open();
    if (!s_audio->m_backend) s_audio->m_backend = std::make_unique<SilentBackend>();
    s_audio->m_volume = 1.0f;
    s_audio->m_backend->setVolume(1.0f);
}

void Audio::shutdown() {
    delete s_audio;
    s_audio = nullptr;
}

void Audio::preloadEffect(const std::string& file) {
    if (onMainThread()) {
        EventLog::record("preload", {{"file", Value(file)}});
        if (!m_backend->has(file)) m_backend->store(file, readEffect(file));
        return;
    }
    // A worker reads the bytes; the main thread logs the request and decodes
    // them. The instance is looked up there again, as it may have been
    // re-initialised in between.
    auto bytes = std::make_shared<std::string>(readEffect(file));
    Director::getInstance()->getScheduler()->performInMainThread([file, bytes] {
        Audio* audio = Audio::getInstance();
        EventLog::record("preload", {{"file", Value(file)}});
        if (!audio->m_backend->has(file)) audio->m_backend->store(file, *bytes);
    });
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    (void)pitch;  // the mixer cannot change pitch; every effect plays at 1.0
    EventLog::record("sound", {{"file", Value(file)}, {"volume", Value(m_volume)}});
    if (!m_backend->has(file)) m_backend->store(file, readEffect(file));
    return m_backend->play(file, loop, pan, gain);
}

void Audio::stopAllEffects() { m_backend->stopAll(); }

void Audio::setEffectsVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    m_backend->setVolume(m_volume);
    EventLog::record("volume", {{"value", Value(m_volume)}});
}

float Audio::getEffectsVolume() const { return m_volume; }

bool Audio::isSilent() const { return m_backend->silent(); }

bool Audio::isEffectLoaded(const std::string& file) const { return m_backend->has(file); }

}  // namespace engine
