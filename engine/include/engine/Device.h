#pragma once
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

namespace engine {

enum class Language { English, Japanese, Chinese, Korean, Other };

// What the program may ask of the device. The static functions are views of
// the current engine context's device.
class Device {
public:
    // From setLanguage (the --lang flag), else from the locale (LANG / LC_ALL).
    static Language getLanguage();
    static void setLanguage(Language l);
    static Language languageFromCode(const std::string& code);  // "ja", "en_US.UTF-8", ...
    // Never a tablet of the kind the ad networks size for.
    static bool isTablet() { return false; }
    // A 32-bit random number: the system's, or a fixed sequence after seed().
    static uint32_t random32();
    static void seed(uint32_t seed);
    // Opens http(s) addresses in the desktop's browser (recorded in the
    // event log); refuses anything else. With no display, only records.
    static bool openURL(const std::string& url);
    // Off until the windowed program turns it on, so that headless runs and
    // tests never start a browser.
    static void setOpenUrlEnabled(bool enabled);

private:
    friend class Log;
    static Device& current();
    bool m_languageSet = false;
    Language m_language = Language::English;
    bool m_seeded = false;
    std::mt19937 m_generator;
    std::mutex m_randomMutex;
    bool m_openUrlEnabled = false;
    bool m_verbose = false;
};

// Debug log: written to stderr only when verbose (never without an engine context).
class Log {
public:
    static void setVerbose(bool v);
    static bool verbose();
    static void debug(const char* tag, const std::string& message);
};

}  // namespace engine
