#pragma once
// Shared by the fuzz targets: a scratch folder of their own and a check that
// fails the run (libFuzzer keeps the input that made it fail).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameApplication.h"
#include "engine/core/EngineContext.h"

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

namespace fuzz {

// The engine context every target runs in, made on first use, with the
// game's configuration.
inline engine::EngineContext& engineContext() {
    static engine::EngineContext context(GameApplication::engineConfig());
    return context;
}

// A fresh folder for this process, removed when it exits normally. In memory
// (/dev/shm) when possible: the settings target syncs every file it writes.
inline const std::string& scratchDirectory() {
    // Never destroyed, so the exit handler can still read it.
    static const std::string* const dir = [] {
        std::string base = "/tmp";
        if (::access("/dev/shm", W_OK) == 0)
            base = "/dev/shm";
        else if (const char* tmp = std::getenv("TMPDIR"))
            base = tmp;
        std::string pattern = base + "/solochain-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return new std::string(pattern + "/");
    }();
    static const bool cleanup = std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*dir, ec);
    }) == 0;
    (void)cleanup;
    return *dir;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    FUZZ_CHECK(out.good());
}

// The whole file; "" when missing.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace fuzz
