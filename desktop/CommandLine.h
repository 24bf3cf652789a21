#pragma once
#include <cstdint>
#include <optional>
#include <string>

// What the command line asks for. Defaults stand for "not given".
struct Options {
    std::string lang;  // "ja", "en" or empty (the locale decides)
    int width = 0, height = 0;  // --size; 0 when not given
    std::string dataDir;
    std::string assetsDir;
    std::string keywordEndpoint;
    bool showAds = false;
    bool javaHost = false;  // --host java: the Java host class in an embedded JVM
    bool verbose = false;
    bool headless = false;
    std::string script;
    std::string outDir;  // where events.jsonl goes (and, headless, what the script writes)
    std::optional<uint32_t> seed;
    bool help = false;
    bool version = false;  // --version: print it and stop
};

// Parses argv; false with a message in error on bad usage.
bool parseCommandLine(int argc, const char* const* argv, Options& options, std::string& error);
std::string usageText();
