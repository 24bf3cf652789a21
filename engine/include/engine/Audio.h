#pragma once
#include <memory>
#include <string>

namespace engine {

// Sound effects. One effects volume (0..1) applies to new and playing
// effects. Files are resolved through the search paths. The SDL_mixer
// backend is used when an audio device opens; otherwise (headless, tests,
// no device) a silent backend that only records. Every preload, play and
// volume change goes to the event log ("preload", "sound", "volume").
class Audio {
public:
    static Audio* getInstance();
    // Chooses the backend; call once at start. silent = true never opens a device.
    static void initialize(bool silent);
    static void shutdown();

    // Safe from any thread. Off the main thread only the file is read there;
    // its bytes go through the main-thread queue and are decoded (and the
    // "preload" event recorded) at the start of the next frame, since the
    // mixer's decoders are not promised to be thread-safe. On the main thread
    // it loads at once.
    void preloadEffect(const std::string& file);
    // Returns an id (> 0), or 0 when the file cannot be played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopAllEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    bool isSilent() const;
    // The effect has been decoded and kept (by a preload or a first play).
    bool isEffectLoaded(const std::string& file) const;

    struct Backend;
    ~Audio();

private:
    Audio();
    std::unique_ptr<Backend> m_backend;
    float m_volume = 1.0f;
};

}  // namespace engine
