#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace engine {

// Detached threads that the engine context waits for before it goes, so that
// no worker outlives what it uses. Nobody joins a worker; the count of
// running ones is all that is kept.
class BackgroundWorkers {
public:
    BackgroundWorkers() = default;
    BackgroundWorkers(const BackgroundWorkers&) = delete;
    BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;
    // Waits for every worker still running.
    ~BackgroundWorkers();

    // Runs work on a new thread, detached at once.
    void startDetached(std::function<void()> work);
    // The same for work that hands nothing over to the main thread (it only
    // prepares what the main thread waits for itself when it needs it, such
    // as an image's pixels): waitForAll does not wait for it, the destructor
    // does.
    void startQuietly(std::function<void()> work);
    // Blocks until no worker started with startDetached runs, or for at most
    // seconds of real time; false when workers were still running then.
    bool waitForAll(double seconds = 60);
    std::size_t running() const;

private:
    void start(std::function<void()> work, bool quiet);
    void finished(bool quiet);
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::size_t m_running = 0;
    std::size_t m_quiet = 0;
};

}  // namespace engine
