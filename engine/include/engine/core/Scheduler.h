#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Object;

// Timers on the director's clock, and the main-thread queue.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Calls fn every `interval` seconds (0: every frame) after `delay`,
    // `repeat` extra times after the first (-1: for ever). A timer is
    // identified by (owner, key); scheduling the same pair again replaces it.
    void schedule(std::function<void(float)> fn, const void* owner, const std::string& key,
                  float interval, int repeat = -1, float delay = 0);
    void runAfter(std::function<void(float)> fn, const void* owner, const std::string& key, float delay);
    void cancel(const void* owner, const std::string& key);
    void cancelAll(const void* owner);
    bool isScheduled(const void* owner, const std::string& key) const;

    // The one thread-safe entry point: fn runs on the main thread at the
    // start of the next frame, in the order queued.
    void queueOnMainThread(std::function<void()> fn);
    // Runs what is queued (the director calls this each frame). Returns how
    // many functions ran.
    int runMainThreadQueue();
    // While held, what other threads hand over waits until the main thread
    // releases it (between frames, having waited for them), so the frame it
    // lands in does not depend on how fast those threads ran: headless runs.
    void holdHandOvers(bool hold);
    bool holdsHandOvers() const;
    void releaseHandOvers();
    size_t pendingMainThreadCount() const;

    // Advances timers by dt. Returns how many timers fired.
    int update(float dt);

    // Drops every timer and everything queued. The object itself stays, so a
    // worker that still holds it may go on queueing (the director's reset).
    void clear();

private:
    struct Timer;
    std::vector<std::unique_ptr<Timer>> m_timers;
    bool m_updating = false;
    mutable std::mutex m_queueMutex;
    std::vector<std::function<void()>> m_queue;
    std::vector<std::function<void()>> m_held;
    bool m_holding = false;
    std::thread::id m_mainThread;
};

}  // namespace engine
