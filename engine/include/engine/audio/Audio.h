#pragma once
#include <memory>
#include <string>
#include <thread>

namespace engine {

class AudioDevice;

// Sound effects. One effects volume (0..1) applies to new and playing
// effects. Files are resolved through the search folders. The platform's audio
// device plays them; a silent one (headless, tests, no device) only keeps
// track of what was loaded. Every preload, play and volume change goes to
// the event log ("preload", "sound", "volume"). The engine context owns it
// and makes it on the main thread.
class Audio {
public:
    // The current engine context's audio.
    static Audio* getInstance();
    explicit Audio(std::unique_ptr<AudioDevice> device);
    ~Audio();

    // Safe from any thread. Off the main thread only the file is read there;
    // its bytes go through the main-thread queue and are decoded (and the
    // "preload" event recorded) at the start of the next frame, since the
    // decoders are not promised to be thread-safe. On the main thread it
    // loads at once.
    void loadEffect(const std::string& file);
    // Returns an id (> 0), or 0 when the file cannot be played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffects();
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    // The effect has been decoded and kept (by a preload or a first play).
    bool isEffectLoaded(const std::string& file) const;

private:
    void load(const std::string& file, const std::string& bytes);
    std::unique_ptr<AudioDevice> m_device;
    std::thread::id m_mainThread;
    float m_volume = 1.0f;
    unsigned m_nextId = 0;
};

}  // namespace engine
