/*
 * Keeps only the names of loaded effects and answers load, isLoaded and play from that set.
 */
#pragma once
#include <set>
#include <string>

#include "engine/platform/AudioDevice.h"

namespace engine {

// Remembers which effects were loaded; makes no sound.
class SilentAudioDevice : public AudioDevice {
public:
    bool load(const std::string& name, const std::string& bytes) override {
        // Empty bytes are a failed load and leave the set as it was, so an unknown name stays
        // unplayable.
        if (bytes.empty()) return false;
        m_loaded.insert(name);
        return true;
    }
    bool isLoaded(const std::string& name) const override { return m_loaded.count(name) != 0; }
    bool play(const std::string& name, bool, float, float, float) override { return isLoaded(name); }
    void stopAll() override {}
    void setMasterVolume(float) override {}

private:
    std::set<std::string> m_loaded;
};

}  // namespace engine
