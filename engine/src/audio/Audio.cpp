#include "engine/audio/Audio.h"

#include <algorithm>
#include <memory>

#include "audio/SilentAudioDevice.h"
#include "engine/core/BackgroundWorkers.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Value.h"
#include "engine/files/Files.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

std::string readEffect(const std::string& file) { return Files::getInstance()->readBytes(file); }

}  // namespace

Audio* Audio::getInstance() { return &EngineContext::current().audio(); }

Audio::Audio(std::unique_ptr<AudioDevice> device)
    : m_device(device ? std::move(device) : std::make_unique<SilentAudioDevice>()),
      m_mainThread(std::this_thread::get_id()) {
    m_device->setMasterVolume(1.0f);
}

Audio::~Audio() = default;

void Audio::load(const std::string& file, const std::string& bytes) {
    if (!bytes.empty() && !m_device->isLoaded(file)) m_device->load(file, bytes);
}

void Audio::loadEffect(const std::string& file) {
    // A worker run in place on the main thread (no threads in the browser)
    // hands over like one on a thread of its own, so the frame is the same.
    if (std::this_thread::get_id() == m_mainThread && !BackgroundWorkers::onWorker()) {
        EventLog::record("preload", {{"file", Value(file)}});
        if (!m_device->isLoaded(file)) load(file, readEffect(file));
        return;
    }
    // A worker reads the bytes; the main thread logs the request and decodes them.
    auto bytes = std::make_shared<std::string>(readEffect(file));
    Director::getInstance()->getScheduler()->queueOnMainThread([this, file, bytes] {
        EventLog::record("preload", {{"file", Value(file)}});
        load(file, *bytes);
    });
}

unsigned Audio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    EventLog::record("sound", {{"file", Value(file)}, {"volume", Value(m_volume)}});
    if (!m_device->isLoaded(file)) load(file, readEffect(file));
    return m_device->play(file, loop, pitch, pan, gain) ? ++m_nextId : 0;
}

void Audio::stopEffects() { m_device->stopAll(); }

void Audio::setEffectsVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    m_device->setMasterVolume(m_volume);
    EventLog::record("volume", {{"value", Value(m_volume)}});
}

float Audio::getEffectsVolume() const { return m_volume; }


bool Audio::isEffectLoaded(const std::string& file) const { return m_device->isLoaded(file); }

}  // namespace engine
