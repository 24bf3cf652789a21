#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Threads that the engine context waits for before it goes, so that no
// worker outlives what it uses. Nobody joins a worker; the count of running
// ones is all that is kept. Detached work runs on a thread of its own; quiet
// work shares a few threads, made as it piles up and kept until the end, so
// that a burst of it (the images of a scene) costs no thread each.
//
// A platform without threads (the browser) makes them run on the main
// thread instead: each waits in a queue until the next waitForAll or
// runQueued, and runs there as it would on a thread of its own
// (onWorker() is true meanwhile), so what it hands over lands in the same
// frame.
class BackgroundWorkers {
public:
    BackgroundWorkers() = default;
    BackgroundWorkers(const BackgroundWorkers&) = delete;
    BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;
    // Waits for every worker still running (a queued one runs now).
    ~BackgroundWorkers();

    // Set once, before the first worker starts.
    void setRunsOnMainThread(bool onMain) { m_onMain = onMain; }
    // Set once, before the first worker starts: run on each worker thread
    // when its work is over, before the thread ends.
    void setThreadEnd(std::function<void()> atEnd) { m_threadEnd = std::move(atEnd); }

    // Runs work on a new thread, detached at once (or queues it, see above).
    void startDetached(std::function<void()> work);
    // Work that hands nothing over to the main thread (it only prepares what
    // the main thread waits for itself when it needs it, such as an image's
    // pixels), run in turn by a few shared threads: waitForAll does not wait
    // for it, the destructor does. Without threads it does not run at all:
    // the main thread does that work when it needs it.
    void startQuietly(std::function<void()> work);
    // Blocks until no worker started with startDetached runs, or for at most
    // seconds of real time; false when workers were still running then.
    bool waitForAll(double seconds = 60);
    // Without threads: runs what is queued; the platform calls it once a
    // frame. Main thread only.
    void runQueued();
    std::size_t running() const;

    // True on a worker, on its thread or run in place on the main thread.
    static bool onWorker();

private:
    void finished();
    void addQuietThread();
    void serveQuietWork();
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::size_t m_running = 0;
    bool m_onMain = false;
    std::function<void()> m_threadEnd;
    std::vector<std::function<void()>> m_queued;
    // Quiet work not yet taken up, the threads that take it, how many of
    // them wait for more, and whether they are to stop once it is all done.
    std::deque<std::function<void()>> m_quietWork;
    std::size_t m_quietThreads = 0;
    std::size_t m_waitingQuietThreads = 0;
    bool m_stopping = false;
    std::condition_variable m_quietWorkCame;
};

}  // namespace engine
