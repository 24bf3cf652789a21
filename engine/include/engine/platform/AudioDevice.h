#pragma once
#include <string>

namespace engine {

// Where sound effects are decoded and played. Main thread only.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Decodes an effect from its file's bytes and keeps it under name;
    // false when the bytes are no sound it can play.
    virtual bool load(const std::string& name, const std::string& bytes) = 0;
    virtual bool isLoaded(const std::string& name) const = 0;
    // Starts a loaded effect (pan -1..1, gain 0..1); false when it cannot play now.
    virtual bool play(const std::string& name, bool loop, float pitch, float pan, float gain) = 0;
    virtual void stopAll() = 0;
    // 0..1, for effects playing now and those started later.
    virtual void setMasterVolume(float volume) = 0;
};

}  // namespace engine
