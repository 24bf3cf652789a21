#pragma once
#include <string>

namespace engine {

// Debug log: written to stderr only when verbose (a switch for the process).
class Log {
public:
    static void setVerbose(bool v);
    static bool verbose();
    static void debug(const char* tag, const std::string& message);
};

}  // namespace engine
