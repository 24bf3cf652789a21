#include "engine/core/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
// Tolerance for clock comparisons: float frame times summed over many frames
// must still reach a deadline on the frame that is due.
constexpr double kClockSlack = 1e-5;
}  // namespace

struct Scheduler::Timer {
    std::function<void(float)> fn;
    const void* owner;
    std::string key;
    double interval;
    int repeat;  // extra calls after the first; -1 for ever
    double delay;
    double elapsed = 0;
    bool delayPassed = false;
    int calls = 0;
    bool removed = false;
};

Scheduler::Scheduler() : m_mainThread(std::this_thread::get_id()) {}

Scheduler::~Scheduler() = default;

void Scheduler::schedule(std::function<void(float)> fn, const void* owner, const std::string& key, float interval,
                         int repeat, float delay) {
    cancel(owner, key);
    auto t = std::make_unique<Timer>();
    t->fn = std::move(fn);
    t->owner = owner;
    t->key = key;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->delayPassed = delay <= 0;
    m_timers.push_back(std::move(t));
}

void Scheduler::runAfter(std::function<void(float)> fn, const void* owner, const std::string& key, float delay) {
    // A single call after the delay (a zero delay: the next frame).
    schedule(std::move(fn), owner, key, 0, 0, delay);
    m_timers.back()->delayPassed = false;
}

void Scheduler::cancel(const void* owner, const std::string& key) {
    for (auto& t : m_timers)
        if (!t->removed && t->owner == owner && t->key == key) t->removed = true;
    if (!m_updating)
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->removed; }),
                       m_timers.end());
}

void Scheduler::cancelAll(const void* owner) {
    for (auto& t : m_timers)
        if (t->owner == owner) t->removed = true;
    if (!m_updating)
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->removed; }),
                       m_timers.end());
}

bool Scheduler::isScheduled(const void* owner, const std::string& key) const {
    for (const auto& t : m_timers)
        if (!t->removed && t->owner == owner && t->key == key) return true;
    return false;
}

void Scheduler::queueOnMainThread(std::function<void()> fn) {
    const bool other = std::this_thread::get_id() != m_mainThread;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    (other && m_holding ? m_held : m_queue).push_back(std::move(fn));
}

void Scheduler::holdHandOvers(bool hold) {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_holding = hold;
}

bool Scheduler::holdsHandOvers() const {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_holding;
}

void Scheduler::releaseHandOvers() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    for (auto& fn : m_held) m_queue.push_back(std::move(fn));
    m_held.clear();
}

int Scheduler::runMainThreadQueue() {
    // Taken as a batch: what these functions queue runs next frame, and
    // workers are never blocked while they run.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        batch.swap(m_queue);
    }
    for (auto& fn : batch)
        if (fn) fn();
    return static_cast<int>(batch.size());
}

void Scheduler::clear() {
    // Destroyed after the swap, outside the lock: what they release may
    // schedule or queue again.
    std::vector<std::unique_ptr<Timer>> timers;
    timers.swap(m_timers);
    std::vector<std::function<void()>> queue, held;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        queue.swap(m_queue);
        held.swap(m_held);
    }
}

size_t Scheduler::pendingMainThreadCount() const {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

int Scheduler::update(float dt) {
    m_updating = true;
    int fired = 0;
    // Timers added by callbacks start counting next frame.
    const size_t count = m_timers.size();
    for (size_t i = 0; i < count; ++i) {
        Timer* t = m_timers[i].get();
        if (t->removed) continue;
        t->elapsed += dt;
        double due = t->delayPassed ? t->interval : t->delay;
        if (t->elapsed + kClockSlack < due) continue;
        const float sinceLast = static_cast<float>(t->elapsed);
        t->elapsed = std::max(0.0, t->elapsed - due);
        // At most one call a frame; a long frame does not make a burst.
        if (t->elapsed > t->interval) t->elapsed = 0;
        t->delayPassed = true;
        const bool last = t->repeat >= 0 && t->calls >= t->repeat;
        ++t->calls;
        if (last) t->removed = true;
        // Copied: the callback may cancel or replace its own timer.
        std::function<void(float)> fn = t->fn;
        fn(sinceLast);
        ++fired;
    }
    m_updating = false;
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [](const auto& t) { return t->removed; }),
                   m_timers.end());
    return fired;
}

}  // namespace engine
