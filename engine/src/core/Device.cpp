/*
 * Answers what the program asks of the machine: its language, random numbers and the opening of
 * web addresses. The state sits in the device of the current engine context, so these static calls
 * need a context to exist. A language or seed set by the program takes the place of what the
 * system gives.
 */
#include "engine/core/Device.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>

#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"

namespace engine {

namespace {
bool startsWithNoCase(const std::string& s, const char* prefix) {
    // Only s is lowered, so the prefix must be given in lower case.
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

Device& Device::current() { return EngineContext::current().device(); }

Language Device::getLanguage() {
    if (current().m_languageSet) return current().m_language;
    // POSIX precedence: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // An empty variable counts as unset. The first one that holds text decides alone: LC_ALL=C
        // gives Other even when LANG is ja_JP.
        if (v && *v) return languageFromCode(v);
    }
    return Language::Other;
}

void Device::setLanguage(Language l) {
    current().m_languageSet = true;
    current().m_language = l;
}

Language Device::languageFromCode(const std::string& code) {
    if (startsWithNoCase(code, "ja")) return Language::Japanese;
    if (startsWithNoCase(code, "zh")) return Language::Chinese;
    if (startsWithNoCase(code, "ko")) return Language::Korean;
    if (startsWithNoCase(code, "en")) return Language::English;
    return Language::Other;
}

uint32_t Device::random32() {
    Device& d = current();
    std::lock_guard<std::mutex> lock(d.m_randomMutex);
    if (d.m_seeded) return static_cast<uint32_t>(d.m_generator());
    // Shared by all callers, so it is used under the lock like the generator. After seed() it is
    // no longer read, and the same seed gives the same sequence.
    static std::random_device device;
    return static_cast<uint32_t>(device());
}

void Device::seed(uint32_t seed) {
    Device& d = current();
    std::lock_guard<std::mutex> lock(d.m_randomMutex);
    d.m_generator.seed(seed);
    d.m_seeded = true;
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
    UrlOpener* opener = EngineContext::current().urls();
    return opener ? opener->open(url) : true;
}

}  // namespace engine
