#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>

namespace engine {

namespace {
// Like stderr itself, one switch for the process: what runs before the
// engine context (the program's start) logs too.
std::atomic<bool> s_verbose{false};
}  // namespace

void Log::setVerbose(bool v) { s_verbose.store(v); }

bool Log::verbose() { return s_verbose.load(); }

void Log::debug(const char* tag, const std::string& message) {
    if (!verbose()) return;
    std::fprintf(stderr, "[%s] %s\n", tag ? tag : "", message.c_str());
}

}  // namespace engine
