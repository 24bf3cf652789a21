#include "engine/core/BackgroundWorkers.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

namespace {
thread_local bool t_onWorker = false;

// Marks the calling thread as a worker's while it lives.
struct WorkerScope {
    bool before = t_onWorker;
    WorkerScope() { t_onWorker = true; }
    ~WorkerScope() { t_onWorker = before; }
};

// Runs work as a worker's, and lets go of what it holds right after, while
// the engine context still stands.
void runInScope(std::function<void()>& work) {
    WorkerScope scope;
    work();
    work = nullptr;
}

// The cores this process may run on: fewer than the machine has when it is
// held to some of them.
std::size_t usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

// A couple of threads, and never as many as there are cores: quiet work comes
// in short bursts (a scene's images), the main thread goes on meanwhile, and
// each thread made costs the thread that makes it. Counted once: asking for
// the number of cores reads a system file each time.
std::size_t quietThreadLimit() {
    static const std::size_t limit = [] {
        const std::size_t cores = usableCores();
        return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, 2);
    }();
    return limit;
}

}  // namespace

BackgroundWorkers::~BackgroundWorkers() {
    runQueued();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_stopping = true;
    m_quietWorkCame.notify_all();
    // The quiet threads finish what is queued before they stop.
    m_idle.wait(lock, [this] { return m_running == 0 && m_quietThreads == 0; });
}

bool BackgroundWorkers::onWorker() { return t_onWorker; }

void BackgroundWorkers::startQuietly(std::function<void()> work) {
    if (m_onMain) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    m_quietWork.push_back(std::move(work));
    // A thread waiting for work takes it; else one more thread, up to the
    // limit, made outside the lock (making a thread is a slow system call).
    if (m_quietWork.size() <= m_waitingQuietThreads || m_quietThreads >= quietThreadLimit()) {
        m_quietWorkCame.notify_one();
        return;
    }
    ++m_quietThreads;
    lock.unlock();
    addQuietThread();
}

void BackgroundWorkers::addQuietThread() {
    try {
        std::thread([this] { serveQuietWork(); }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the threads there are (or the main thread,
        // when it needs the result) do the work.
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_quietThreads;
        m_idle.notify_all();
    }
}

void BackgroundWorkers::serveQuietWork() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_waitingQuietThreads;
        m_quietWorkCame.wait(lock, [this] { return m_stopping || !m_quietWork.empty(); });
        --m_waitingQuietThreads;
        if (m_quietWork.empty()) break;  // stopping, and nothing is left
        std::function<void()> work = std::move(m_quietWork.front());
        m_quietWork.pop_front();
        lock.unlock();
        runInScope(work);
        lock.lock();
    }
    lock.unlock();
    if (m_threadEnd) m_threadEnd();
    lock.lock();
    // Notified under the lock, as a detached worker's end is.
    --m_quietThreads;
    m_idle.notify_all();
}

void BackgroundWorkers::startDetached(std::function<void()> work) {
    if (m_onMain) {
        m_queued.push_back(std::move(work));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_running;
    }
    try {
        std::thread([this, work]() mutable {
            runInScope(work);
            if (m_threadEnd) m_threadEnd();
            finished();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the work runs here, and is counted done, so
        // that nobody waits for it for ever.
        runInScope(work);
        finished();
    }
}

void BackgroundWorkers::runQueued() {
    // Work that starts more work: that runs in this same call.
    while (!m_queued.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(m_queued);
        for (auto& work : batch) runInScope(work);
    }
}

void BackgroundWorkers::finished() {
    // Notified under the lock: a waiter that then destroys this object
    // cannot do so before the worker has let go of it.
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_running;
    m_idle.notify_all();
}

bool BackgroundWorkers::waitForAll(double seconds) {
    runQueued();
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_running == 0) return true;
    return m_idle.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_running == 0; });
}

std::size_t BackgroundWorkers::running() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running + m_queued.size();
}

}  // namespace engine
