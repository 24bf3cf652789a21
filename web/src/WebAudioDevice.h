#pragma once
#include <string>
#include <unordered_map>

#include "engine/platform/AudioDevice.h"

// Web Audio: the browser decodes the effects (the same MP3 files) and plays
// them through one master gain. The page starts the audio context at the
// first touch; effects played before that are not heard, as browsers want.
class WebAudioDevice final : public engine::AudioDevice {
public:
    bool load(const std::string& name, const std::string& bytes) override;
    bool isLoaded(const std::string& name) const override;
    bool play(const std::string& name, bool loop, float pitch, float pan, float gain) override;
    void stopAll() override;
    void setMasterVolume(float volume) override;

private:
    std::unordered_map<std::string, int> m_ids;
};
