#include "engine/BackgroundWorkers.h"

#include <chrono>
#include <thread>

namespace engine {

BackgroundWorkers::~BackgroundWorkers() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_running == 0 && m_quiet == 0; });
}

void BackgroundWorkers::startDetached(std::function<void()> work) { start(std::move(work), false); }

void BackgroundWorkers::startQuietly(std::function<void()> work) { start(std::move(work), true); }

void BackgroundWorkers::start(std::function<void()> work, bool quiet) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++(quiet ? m_quiet : m_running);
    }
    std::thread([this, quiet, work = std::move(work)]() mutable {
        work();
        work = nullptr;  // what it holds goes while the context still stands
        finished(quiet);
    }).detach();
}

void BackgroundWorkers::finished(bool quiet) {
    // Notified under the lock: a waiter that then destroys this object
    // cannot do so before the worker has let go of it.
    std::lock_guard<std::mutex> lock(m_mutex);
    --(quiet ? m_quiet : m_running);
    m_idle.notify_all();
}

bool BackgroundWorkers::waitForAll(double seconds) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_running == 0; });
}

std::size_t BackgroundWorkers::running() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

}  // namespace engine
