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
    // Hands http(s) addresses to the platform's opener (recorded in the
    // event log); refuses anything else. A platform without one (headless
    // runs, tests) only records them.
    static bool openURL(const std::string& url);

private:
    static Device& current();
    bool m_languageSet = false;
    Language m_language = Language::English;
    bool m_seeded = false;
    std::mt19937 m_generator;
    std::mutex m_randomMutex;
};

}  // namespace engine
