#include "engine/core/BackgroundWorkers.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {
thread_local bool t_onWorker = false;

// Marks the calling thread as a worker's while it lives.
struct WorkerScope {
    bool before = t_onWorker;
    WorkerScope() { t_onWorker = true; }
    ~WorkerScope() { t_onWorker = before; }
};
}  // namespace

BackgroundWorkers::~BackgroundWorkers() {
    runQueued();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running == 0 && m_quiet == 0; });
}

bool BackgroundWorkers::onWorker() { return t_onWorker; }

void BackgroundWorkers::startDetached(std::function<void()> work) { start(std::move(work), false); }

void BackgroundWorkers::startQuietly(std::function<void()> work) {
    if (m_onMain) return;
    start(std::move(work), true);
}

void BackgroundWorkers::start(std::function<void()> work, bool quiet) {
    if (m_onMain) {
        m_queued.push_back(std::move(work));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++(quiet ? m_quiet : m_running);
    }
    std::thread([this, quiet, work = std::move(work)]() mutable {
        {
            WorkerScope scope;
            work();
            work = nullptr;  // what it holds goes while the context still stands
        }
        finished(quiet);
    }).detach();
}

void BackgroundWorkers::runQueued() {
    // Work that starts more work: that runs in this same call.
    while (!m_queued.empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(m_queued);
        for (auto& work : batch) {
            WorkerScope scope;
            work();
            work = nullptr;
        }
    }
}

void BackgroundWorkers::finished(bool quiet) {
    // Notified under the lock: a waiter that then destroys this object
    // cannot do so before the worker has let go of it.
    std::lock_guard<std::mutex> lock(m_mutex);
    --(quiet ? m_quiet : m_running);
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
