/*
 * Checks Audio by its logged events, its loaded state and the ids that playEffect returns, so
 * nothing has to be heard. The fixture writes three small WAV files into the engine's data folder
 * and adds that folder to the search path, which lets the tests name files without a path. Loading
 * from a worker takes two steps: the worker hands the work over, and a frame on the main thread
 * finishes it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "TestSupport.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scheduler.h"
#include "engine/files/Files.h"
#include "engine/platform/AudioDevice.h"
#include "engine/scene/Director.h"

using engine::Audio;

namespace {

// A short mono 16-bit PCM WAV: something every mixer build decodes.
void writeWav(const std::string& path) {
    // A tenth of a second. The RIFF size counts all but the first 8 bytes: 44 of header plus 4410
    // of samples is 4454, less 8 gives 36 + 4410 = 4446.
    const uint32_t rate = 22050, samples = 2205;
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4);
    u32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, samples * 2);
    // A ramp repeated every 50 samples; its peak, 49 * 400 = 19600, fits a signed 16-bit sample.
    for (uint32_t i = 0; i < samples; ++i) u16(o, static_cast<uint16_t>((i % 50) * 400));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"se_one.wav", "se_two.wav", "se_three.wav"})
            writeWav((m_engine.dataDir() / name).string());
        engine::Files::getInstance()->addSearchFolder(m_engine.dataDir().string());
    }

    // Preloads on a worker as the splash does, then queues a completion.
    void preloadOnWorker(Audio* audio, const std::vector<std::string>& files, bool& completed) {
        std::thread worker([audio, &files, &completed] {
            for (const auto& f : files) audio->loadEffect(f);
            // completed is held by reference beyond this function, so the caller must keep it
            // alive until a frame has run the queued call.
            engine::Director::getInstance()->getScheduler()->queueOnMainThread([&completed] { completed = true; });
        });
        worker.join();
    }

    testsupport::HeadlessEngine m_engine;
};

TEST_F(AudioTest, SoundEventsCarryTheVolumeInForce) {
    Audio* audio = Audio::getInstance();
    audio->setEffectsVolume(0.0f);
    audio->playEffect("se_one.wav");
    audio->setEffectsVolume(1.0f);
    audio->playEffect("se_two.wav");
    // Comes out as 1, the value already set, and is still logged: hence three volume events.
    audio->setEffectsVolume(7.0f);  // clamped

    auto volumes = m_engine.events("volume");
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_EQ(volumes[0].field("value"), "0");
    EXPECT_EQ(volumes[2].field("value"), "1");
    auto sounds = m_engine.events("sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].field("file"), "se_one.wav");
    EXPECT_EQ(sounds[0].field("volume"), "0");
    EXPECT_EQ(sounds[1].field("volume"), "1");
}

TEST_F(AudioTest, PlayLoadsOnFirstUseAndRefusesMissingFiles) {
    Audio* audio = Audio::getInstance();
    EXPECT_FALSE(audio->isEffectLoaded("se_one.wav"));
    EXPECT_GT(audio->playEffect("se_one.wav"), 0u);
    EXPECT_TRUE(audio->isEffectLoaded("se_one.wav"));
    EXPECT_EQ(audio->playEffect("se_missing.mp3"), 0u);
    EXPECT_EQ(m_engine.events("sound").size(), 2u) << "every play is recorded, even one that cannot sound";
}

// The same hand-off on the silent backend and, where a (dummy) device opens,
// on the mixer: bytes read on the worker, decoded on the main thread.
TEST_F(AudioTest, PreloadFromAWorkerThreadLandsBeforeItsCompletion) {
    for (bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "mixer");
        std::unique_ptr<Audio> mixer;
        Audio* audio = Audio::getInstance();
        if (!silent) {
            // The last 0 keeps a driver already chosen in the environment.
            setenv("SDL_AUDIODRIVER", "dummy", 0);
            std::unique_ptr<engine::AudioDevice> device = engine::sdl::openAudioDevice();
            if (!device) {
                std::cout << "no audio device could be opened; mixer path skipped\n";
                continue;
            }
            // A second Audio beside the shared one: what the silent round loaded does not count as
            // loaded here.
            mixer = std::make_unique<Audio>(std::move(device));
            audio = mixer.get();
        }
        // Drops the silent round's events, so the count of 3 below holds for each round.
        m_engine.clearEvents();
        bool completed = false;
        std::vector<std::string> files{"se_one.wav", "se_missing.mp3", "se_two.wav"};
        preloadOnWorker(audio, files, completed);
        EXPECT_FALSE(audio->isEffectLoaded("se_one.wav")) << "decoding waits for the main thread";

        m_engine.frame();
        EXPECT_TRUE(completed);
        auto preloads = m_engine.events("preload");
        ASSERT_EQ(preloads.size(), 3u);
        // A missing file gets its preload event too, in its place in the list; isEffectLoaded
        // tells it apart below.
        for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(preloads[i].field("file"), files[i]);
        EXPECT_TRUE(audio->isEffectLoaded("se_one.wav"));
        EXPECT_TRUE(audio->isEffectLoaded("se_two.wav"));
        EXPECT_FALSE(audio->isEffectLoaded("se_missing.mp3"));
        EXPECT_GT(audio->playEffect("se_two.wav", false, 1.0f, -0.5f, 0.5f), 0u);
        audio->stopEffects();
    }
}

}  // namespace
