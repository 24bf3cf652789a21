#pragma once
#include <chrono>
#include <string>

namespace engine {

// An advisory lock between processes (flock) on a lock file of its own,
// held for the object's lifetime. The lock file is made when missing and is
// only ever opened when it is a regular file. Waiting is bounded: a holder
// that never lets go (a stopped process) costs the wait, not a hang, and the
// caller goes on without the lock (held() is false), as it does when the
// lock file is unusable.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    FileLock(const std::string& lockPath, Mode mode, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

}  // namespace engine
