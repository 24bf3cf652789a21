/*
 * Maps effect names to numbers, by which the page is then asked to decode and play them.
 */
#include "WebAudioDevice.h"

#include "PageBridge.h"

bool WebAudioDevice::load(const std::string& name, const std::string& bytes) {
    if (bytes.empty()) return false;
    const int id = static_cast<int>(m_ids.size()) + 1;
    // Decoding runs in the browser and finishes later; a file it cannot
    // decode just never plays.
    solochain_audio_decode(id, bytes.data(), static_cast<int>(bytes.size()));
    m_ids[name] = id;
    return true;
}

// True from the moment load accepted the bytes, even while the browser is still decoding them.
bool WebAudioDevice::isLoaded(const std::string& name) const { return m_ids.count(name) != 0; }

bool WebAudioDevice::play(const std::string& name, bool loop, float pitch, float pan, float gain) {
    auto it = m_ids.find(name);
    // A name that was never loaded makes no call to the page.
    if (it == m_ids.end()) return false;
    solochain_audio_play(it->second, loop ? 1 : 0, pitch, pan, gain);
    return true;
}

void WebAudioDevice::stopAll() { solochain_audio_stop_all(); }

void WebAudioDevice::setMasterVolume(float volume) { solochain_audio_set_volume(volume); }
