// Every sound effect decodes with the mixer the game plays it through, and
// stays short: only the title call and the game-over cadence may run long.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Loads each listed effect from the build tree's asset folder through SDL_mixer and measures how
// long it plays. The suite opens one audio device before its test and closes it afterwards. The
// test asks that device for the format it really got, because the mixer converts a chunk to that
// format on loading, and a length in bytes means nothing without it.
const std::string kSE = std::string(SOLOCHAIN_BINARY_DIR) + "/assets/SE/";

struct SoundCase {
    const char* name;
    double maxSeconds;
};

const std::vector<SoundCase> kSounds = {
    {"se_title_call", 4.0},       {"se_game_over", 4.0},        {"se_answer_right_0", 2.0},
    {"se_answer_right_1", 2.0},   {"se_answer_right_2", 2.0},   {"se_answer_right_3", 2.0},
    {"se_answer_right_4", 2.0},   {"se_answer_right_5", 2.0},   {"se_answer_wrong_0", 2.0},
    {"se_answer_wrong_1", 2.0},   {"se_close", 2.0},            {"se_next_shiritori_0", 2.0},
    {"se_next_shiritori_1", 2.0}, {"se_start", 2.0},            {"se_ranking", 2.0},
    {"se_rule", 2.0},             {"se_credit", 2.0},           {"se_soundon", 2.0},
    {"se_share", 2.0},            {"se_end_0", 2.0},            {"se_end_1", 2.0},
};

class SoundAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The final 0 keeps a driver already set in the environment. Otherwise the dummy driver
        // stands in for a sound card, and it has to be chosen before SDL_Init reads the variable.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
};

TEST_F(SoundAssets, EveryEffectDecodesAndIsShort) {
    ASSERT_TRUE(Mix_HasChunkDecoder("MP3")) << "this SDL2_mixer cannot decode MP3";
    int freq = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&freq, &format, &channels), 0);
    // With 44100 Hz, two channels and 16 bits this is 44100 * 2 * 2 = 176400, so two seconds of
    // sound take 352800 bytes.
    const double bytesPerSecond = static_cast<double>(freq) * channels * (SDL_AUDIO_BITSIZE(format) / 8);

    for (const auto& c : kSounds) {
        const std::string path = kSE + c.name + ".mp3";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) {
            // Records the failure and moves on, so that one run names each bad file.
            ADD_FAILURE() << path << " does not decode: " << Mix_GetError();
            continue;
        }
        const double seconds = chunk->alen / bytesPerSecond;
        EXPECT_GT(seconds, 0.05) << c.name << " is (nearly) empty";
        EXPECT_LT(seconds, c.maxSeconds) << c.name << " runs " << seconds << " s";
        Mix_FreeChunk(chunk);
    }
}

}  // namespace
