/*
 * Holds an flock on a lock file for as long as the object lives. The constructor polls until it
 * gets the lock or the wait runs out; failure shows only in m_held, which stays false.
 */
#include "engine/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace engine {

FileLock::FileLock(const std::string& lockPath, Mode mode, std::chrono::milliseconds wait) {
    m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    // LOCK_NB makes flock return at once, so the deadline below can be kept.
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(m_fd, operation) == 0) {
            m_held = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locks here (some network folders)
        // Checked after a try, so a zero wait still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(pause);
        // Pauses run 1, 2, 4, 8, 16, then 20 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

FileLock::~FileLock() {
    // Closing the descriptor lets go of the lock.
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace engine
