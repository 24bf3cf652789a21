// A small program for the browser tests: it drives the page's storage and
// network glue directly, the way the web platform does, so that the tests
// can check what a player never sees (a stalled answer, an answer too large,
// two durable writes within one millisecond) without playing a game.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "PageBridge.h"

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string g_answers;

}  // namespace

extern "C" {

// Replaces path as the engine does: a temporary file, fsync, rename, fsync
// of the folder. 1 when every step succeeded.
EMSCRIPTEN_KEEPALIVE int probe_replace(const char* path, const char* text) {
    const std::string target = path;
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 0;
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) return 0;
    const std::string folder = target.substr(0, target.rfind('/'));
    const int dir = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return 0;
    const bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced ? 1 : 0;
}

// The file's bytes, or "<missing>".
EMSCRIPTEN_KEEPALIVE const char* probe_read(const char* path) {
    static std::string bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes.c_str();
}

EMSCRIPTEN_KEEPALIVE void probe_http_start(int id, const char* url, int connectMs, int readMs, int cap) {
    solochain_http_start(id, url, connectMs, readMs, cap);
}

// Every outcome taken so far, one line each: id completed status bodyLength error.
EMSCRIPTEN_KEEPALIVE const char* probe_http_take() {
    int id = 0, completed = 0, status = 0, length = 0;
    char* body = nullptr;
    char* error = nullptr;
    while (solochain_http_take(&id, &completed, &status, &body, &length, &error)) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %d %d ", id, completed, status, length);
        g_answers += line;
        g_answers += error;
        g_answers += '\n';
        std::free(body);
        std::free(error);
    }
    return g_answers.c_str();
}

}  // extern "C"

int main() { return 0; }
