// solochain-sfx: synthesizes every sound effect of the game as a WAV file.
//
//   solochain-sfx OUT_DIR        writes OUT_DIR/<name>.wav for each effect
//
// Everything is computed from the note lists below with a fixed noise seed,
// so a run always gives the same samples. make.sh encodes the WAVs to MP3.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Buffer {
    std::vector<double> s;
    double& at(size_t i) {
        if (i >= s.size()) s.resize(i + 1, 0.0);
        return s[i];
    }
};

size_t toSamples(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

// Fast attack, exponential decay: a struck or plucked sound.
double percEnv(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A soft bell: FM with a decaying index, so the tone mellows as it fades.
void bell(Buffer& b, double start, double note, double length, double amp, double decay = 0.25,
          double ratio = 3.5, double index = 1.4) {
    const double f = midiToHz(note);
    const size_t n0 = toSamples(start), n = toSamples(length);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = percEnv(t, 0.004, decay);
        const double mod = index * std::exp(-t / (decay * 0.6)) * std::sin(2 * kPi * f * ratio * t);
        b.at(n0 + i) += amp * env * std::sin(2 * kPi * f * t + mod);
    }
}

enum class Wave { Sine, Triangle, SoftSquare };

double wave(Wave w, double phase) {
    switch (w) {
        case Wave::Sine: return std::sin(phase);
        case Wave::Triangle: return (2.0 / kPi) * std::asin(std::sin(phase));
        case Wave::SoftSquare: {
            // The first odd harmonics only: a square's hollow colour without its harshness.
            double v = 0;
            for (int k = 1; k <= 7; k += 2) v += std::sin(k * phase) / k;
            return v * 0.9;
        }
    }
    return 0;
}

// A tone gliding from note0 to note1 with a short attack and release.
void tone(Buffer& b, double start, double note0, double note1, double length, double amp, Wave w,
          double attack = 0.01, double release = 0.05) {
    const double f0 = midiToHz(note0), f1 = midiToHz(note1);
    const size_t n0 = toSamples(start), n = toSamples(length);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f0 * std::pow(f1 / f0, t / length);
        phase += 2 * kPi * f / kRate;
        double env = 1.0;
        if (t < attack) env = t / attack;
        if (t > length - release) env *= std::max(0.0, (length - t) / release);
        b.at(n0 + i) += amp * env * wave(w, phase);
    }
}

// Filtered noise with a percussive envelope; `brightness` sets the one-pole
// low-pass (0..1, higher lets more through).
void noise(Buffer& b, double start, double length, double amp, double decay, double brightness) {
    static uint32_t seed = 0x5eed1234u;
    const size_t n0 = toSamples(start), n = toSamples(length);
    double lp = 0;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double white = (static_cast<double>(seed >> 8) / 8388608.0) - 1.0;
        lp += brightness * (white - lp);
        const double t = static_cast<double>(i) / kRate;
        b.at(n0 + i) += amp * percEnv(t, 0.002, decay) * lp;
    }
}

// The same chord, every note a bell.
void chord(Buffer& b, double start, std::initializer_list<double> notes, double length, double amp,
           double decay) {
    for (double n : notes) bell(b, start, n, length, amp, decay, 2.0, 1.2);
}

// Softens a buzz: a one-pole low-pass over the whole buffer.
void lowpass(Buffer& b, double cutoffHz) {
    const double a = 1.0 - std::exp(-2 * kPi * cutoffHz / kRate);
    double y = 0;
    for (double& x : b.s) x = y += a * (x - y);
}

// Peak to -2 dBFS, but no louder on average than an RMS of 0.2, so that dense
// sounds (the buzzes) do not drown the sparse chimes. Short fades at both ends
// so that no file starts or stops with a click.
std::vector<int16_t> finish(Buffer& b) {
    double peak = 1e-9, sum = 0;
    for (double x : b.s) {
        peak = std::max(peak, std::fabs(x));
        sum += x * x;
    }
    const double rms = std::sqrt(sum / static_cast<double>(b.s.size())) + 1e-9;
    const double gain = std::min(0.79 / peak, 0.2 / rms);
    const size_t fadeIn = toSamples(0.002), fadeOut = toSamples(0.015);
    std::vector<int16_t> out(b.s.size());
    for (size_t i = 0; i < b.s.size(); ++i) {
        double g = gain;
        if (i < fadeIn) g *= static_cast<double>(i) / fadeIn;
        if (i + fadeOut > b.s.size()) g *= static_cast<double>(b.s.size() - i) / fadeOut;
        out[i] = static_cast<int16_t>(std::lround(std::clamp(b.s[i] * g, -1.0, 1.0) * 32767.0));
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& pcm) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { unsigned char c[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; std::fwrite(c, 1, 4, f); };
    auto u16 = [&](uint16_t v) { unsigned char c[2] = {uint8_t(v), uint8_t(v >> 8)}; std::fwrite(c, 1, 2, f); };
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f); u32(36 + dataBytes); std::fwrite("WAVE", 1, 4, f);
    std::fwrite("fmt ", 1, 4, f); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    std::fwrite("data", 1, 4, f); u32(dataBytes);
    for (int16_t v : pcm) u16(static_cast<uint16_t>(v));
    return std::fclose(f) == 0;
}

// Right-answer chime of tier 0..5: each tier starts higher and runs longer,
// so a longer chain sounds brighter.
void rightChime(Buffer& b, int tier) {
    const double root = 84 + 2 * tier;  // C6 and up
    const double steps[] = {0, 4, 7, 12, 16, 19, 24};
    const int count = 2 + tier;
    for (int i = 0; i < count && i < 7; ++i)
        bell(b, 0.065 * i, root + steps[i], 0.55, 0.5, 0.22);
    if (tier >= 3) bell(b, 0.065 * count, root + 24, 0.6, 0.35, 0.3, 5.0, 1.0);
    if (tier == 5)
        for (int i = 0; i < 6; ++i) bell(b, 0.45 + 0.04 * i, root + 24 + 2 * i, 0.3, 0.18, 0.12, 6.0, 0.6);
}

struct Effect {
    const char* name;
    std::function<void(Buffer&)> build;
};

const std::vector<Effect>& effects() {
    static const std::vector<Effect> list = {
        {"se_title_call", [](Buffer& b) {
             // "so - lo - chain": two pick-ups and a held chord.
             tone(b, 0.00, 79, 79, 0.16, 0.35, Wave::Triangle);
             bell(b, 0.00, 79, 0.4, 0.4);
             tone(b, 0.18, 81, 81, 0.16, 0.35, Wave::Triangle);
             bell(b, 0.18, 81, 0.4, 0.4);
             tone(b, 0.36, 84, 84, 0.60, 0.35, Wave::Triangle, 0.01, 0.3);
             bell(b, 0.36, 84, 0.8, 0.5, 0.35);
             chord(b, 0.40, {60, 64, 67, 72, 76}, 1.9, 0.22, 0.6);
             for (int i = 0; i < 8; ++i) bell(b, 0.9 + 0.05 * i, 96 + i, 0.35, 0.12, 0.1, 6.0, 0.5);
         }},
        {"se_answer_right_0", [](Buffer& b) { rightChime(b, 0); }},
        {"se_answer_right_1", [](Buffer& b) { rightChime(b, 1); }},
        {"se_answer_right_2", [](Buffer& b) { rightChime(b, 2); }},
        {"se_answer_right_3", [](Buffer& b) { rightChime(b, 3); }},
        {"se_answer_right_4", [](Buffer& b) { rightChime(b, 4); }},
        {"se_answer_right_5", [](Buffer& b) { rightChime(b, 5); }},
        {"se_answer_wrong_0", [](Buffer& b) {
             tone(b, 0.00, 45, 44, 0.16, 0.6, Wave::SoftSquare, 0.01, 0.04);
             tone(b, 0.20, 44, 42, 0.24, 0.6, Wave::SoftSquare, 0.01, 0.1);
             lowpass(b, 600);
         }},
        {"se_answer_wrong_1", [](Buffer& b) {
             // Lower and longer than the first: the chain is at stake now.
             for (int i = 0; i < 3; ++i) tone(b, 0.15 * i, 41 - i, 40 - i, 0.12, 0.6, Wave::SoftSquare, 0.01, 0.04);
             tone(b, 0.45, 38, 35, 0.25, 0.6, Wave::SoftSquare, 0.01, 0.12);
             lowpass(b, 550);
         }},
        {"se_close", [](Buffer& b) {
             tone(b, 0.0, 81, 69, 0.12, 0.6, Wave::Sine, 0.003, 0.06);
             noise(b, 0.0, 0.05, 0.08, 0.01, 0.3);
         }},
        {"se_game_over", [](Buffer& b) {
             // A falling line that settles on the tonic: V7 - I.
             const double line[] = {79, 76, 74, 71};
             for (int i = 0; i < 4; ++i) {
                 tone(b, 0.22 * i, line[i], line[i], 0.2, 0.3, Wave::Triangle, 0.01, 0.06);
                 bell(b, 0.22 * i, line[i], 0.45, 0.3, 0.2);
             }
             chord(b, 0.90, {55, 59, 62, 65}, 0.6, 0.25, 0.25);
             chord(b, 1.30, {48, 55, 60, 64, 67}, 1.3, 0.28, 0.5);
             tone(b, 1.30, 72, 72, 1.2, 0.2, Wave::Triangle, 0.02, 0.8);
         }},
        {"se_next_shiritori_0", [](Buffer& b) {
             tone(b, 0.0, 84, 88, 0.09, 0.5, Wave::Sine, 0.004, 0.03);
             bell(b, 0.07, 91, 0.2, 0.35, 0.08);
         }},
        {"se_next_shiritori_1", [](Buffer& b) {
             tone(b, 0.0, 88, 91, 0.09, 0.5, Wave::Sine, 0.004, 0.03);
             bell(b, 0.07, 96, 0.2, 0.35, 0.08);
         }},
        {"se_start", [](Buffer& b) {
             noise(b, 0.0, 0.3, 0.25, 0.12, 0.15);
             tone(b, 0.0, 67, 91, 0.25, 0.35, Wave::Sine, 0.02, 0.05);
             chord(b, 0.24, {84, 88, 91, 96}, 0.5, 0.3, 0.2);
         }},
        {"se_ranking", [](Buffer& b) {
             const double notes[] = {72, 76, 79};
             for (int i = 0; i < 3; ++i) tone(b, 0.08 * i, notes[i], notes[i], 0.09, 0.35, Wave::SoftSquare, 0.005, 0.03);
             tone(b, 0.24, 84, 84, 0.3, 0.35, Wave::SoftSquare, 0.005, 0.2);
             lowpass(b, 3000);
             bell(b, 0.24, 84, 0.4, 0.3, 0.2);
         }},
        {"se_rule", [](Buffer& b) {
             noise(b, 0.0, 0.12, 0.35, 0.04, 0.5);  // a page turning
             bell(b, 0.06, 81, 0.3, 0.35, 0.12);
             bell(b, 0.14, 86, 0.3, 0.35, 0.14);
         }},
        {"se_credit", [](Buffer& b) {
             const double notes[] = {100, 95, 104, 100};
             for (int i = 0; i < 4; ++i) bell(b, 0.07 * i, notes[i], 0.3, 0.3, 0.12, 5.0, 0.8);
         }},
        {"se_soundon", [](Buffer& b) {
             tone(b, 0.00, 81, 81, 0.08, 0.5, Wave::Sine, 0.004, 0.02);
             tone(b, 0.10, 88, 88, 0.14, 0.5, Wave::Sine, 0.004, 0.08);
         }},
        {"se_share", [](Buffer& b) {
             noise(b, 0.00, 0.03, 0.5, 0.006, 0.8);  // shutter
             noise(b, 0.07, 0.03, 0.4, 0.006, 0.7);
             bell(b, 0.12, 96, 0.35, 0.35, 0.15);
         }},
        {"se_end_0", [](Buffer& b) {
             bell(b, 0.00, 79, 0.4, 0.4, 0.2);
             bell(b, 0.16, 72, 0.55, 0.45, 0.3);
         }},
        {"se_end_1", [](Buffer& b) {
             const double notes[] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i) bell(b, 0.09 * i, notes[i], 0.4, 0.35, 0.2);
             chord(b, 0.36, {60, 64, 67, 72, 88}, 0.9, 0.25, 0.35);
         }},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const auto& e : effects()) {
        Buffer b;
        e.build(b);
        b.at(b.s.size() + toSamples(0.02));  // a little silence after the tail
        const std::string path = dir + "/" + e.name + ".wav";
        if (!writeWav(path, finish(b))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %.2f s\n", e.name, static_cast<double>(b.s.size()) / kRate);
    }
    return 0;
}
