#include "engine/Device.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "engine/EventLog.h"

namespace engine {

namespace {
struct DeviceState {
    bool languageSet = false;
    Language language = Language::English;
    bool seeded = false;
    std::mt19937 generator;
    std::mutex randomMutex;
    bool openUrlEnabled = false;
    bool verbose = false;
};

DeviceState& state() {
    static DeviceState s;
    return s;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

Language Device::getLanguage() {
    if (state().languageSet) return state().language;
    // POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return languageFromCode(v);
    }
    return Language::Other;
}

void Device::setLanguage(Language l) {
    state().languageSet = true;
    state().language = l;
}

Language Device::languageFromCode(const std::string& code) {
    if (startsWithNoCase(code, "ja")) return Language::Japanese;
    if (startsWithNoCase(code, "zh")) return Language::Chinese;
    if (startsWithNoCase(code, "ko")) return Language::Korean;
    if (startsWithNoCase(code, "en")) return Language::English;
    return Language::Other;
}

uint32_t Device::random32() {
    DeviceState& s = state();
    std::lock_guard<std::mutex> lock(s.randomMutex);
    if (s.seeded) return static_cast<uint32_t>(s.generator());
    static std::random_device device;
    return static_cast<uint32_t>(device());
}

void Device::seed(uint32_t seed) {
    DeviceState& s = state();
    std::lock_guard<std::mutex> lock(s.randomMutex);
    s.generator.seed(seed);
    s.seeded = true;
}

bool Device::openURL(const std::string& url) {
    // Only web addresses leave the program; a file:, javascript: or custom
    // scheme could make the desktop run something.
    const bool https = startsWithNoCase(url, "https://");
    const bool http = startsWithNoCase(url, "http://");
    const size_t schemeLength = https ? 8 : 7;
    if ((!http && !https) || url.size() <= schemeLength) {
        Log::debug("Device", "refused to open address: " + url);
        return false;
    }
    EventLog::record("url", {{"address", Value(url)}});
    if (!state().openUrlEnabled) return true;
    return SDL_OpenURL(url.c_str()) == 0;
}

void Device::setOpenUrlEnabled(bool enabled) { state().openUrlEnabled = enabled; }

void Log::setVerbose(bool v) { state().verbose = v; }

bool Log::verbose() { return state().verbose; }

void Log::debug(const char* tag, const std::string& message) {
    if (!state().verbose) return;
    std::fprintf(stderr, "[%s] %s\n", tag ? tag : "", message.c_str());
}

}  // namespace engine
