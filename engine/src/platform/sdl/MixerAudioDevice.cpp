#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>
#include <memory>

#include "engine/core/Device.h"
#include "engine/core/Log.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {
namespace sdl {

namespace {

bool g_leaveOpen = false;  // main thread only, like the devices

// SDL_mixer cannot change pitch: every effect plays at 1.0.
class MixerAudioDevice : public AudioDevice {
public:
    MixerAudioDevice() = default;
    ~MixerAudioDevice() override {
        Mix_HaltChannel(-1);
        for (auto& c : m_chunks) Mix_FreeChunk(c.second);
        if (g_leaveOpen) return;
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    bool load(const std::string& name, const std::string& bytes) override {
        if (bytes.empty() || m_chunks.count(name)) return false;
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!rw) return false;
        // Decodes the whole effect now, so the bytes may go afterwards.
        Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk) return false;
        m_chunks[name] = chunk;
        return true;
    }
    bool isLoaded(const std::string& name) const override { return m_chunks.count(name) != 0; }
    bool play(const std::string& name, bool loop, float, float pan, float gain) override {
        auto it = m_chunks.find(name);
        if (it == m_chunks.end()) return false;
        // The chunk's volume carries the gain; the master volume on top of it
        // carries the effects volume.
        Mix_VolumeChunk(it->second, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        const int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
        if (channel < 0) return false;
        const float p = std::clamp(pan, -1.0f, 1.0f);
        const Uint8 left = static_cast<Uint8>(255 * (p > 0 ? 1 - p : 1));
        const Uint8 right = static_cast<Uint8>(255 * (p < 0 ? 1 + p : 1));
        Mix_SetPanning(channel, left, right);
        return true;
    }
    void stopAll() override { Mix_HaltChannel(-1); }
    void setMasterVolume(float volume) override {
        // Reaches the channels already playing and those allocated later.
        Mix_MasterVolume(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    }

private:
    std::map<std::string, Mix_Chunk*> m_chunks;
};

}  // namespace

void leaveSoundOpenAtExit() { g_leaveOpen = true; }

std::unique_ptr<AudioDevice> openAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    if (!Mix_HasChunkDecoder("MP3")) Log::debug("audio", "no MP3 decoder in SDL_mixer: MP3 effects will not play");
    return std::make_unique<MixerAudioDevice>();
}

}  // namespace sdl
}  // namespace engine
