#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

// Where HTTP requests go out. The engine's HttpClient hands the outcome to
// the main thread and records it; a transport only moves bytes.
class HttpTransport {
public:
    struct Request {
        std::string url;
        int connectTimeout = 30;  // seconds to connect
        int readTimeout = 60;     // seconds an answer may stall
        std::size_t maxBody = 1 << 20;
        std::string cookieFile;   // empty: no cookies
    };
    struct Outcome {
        bool completed = false;  // a complete answer arrived (any status)
        long status = 0;
        std::string body;
        std::string error;  // why it did not complete
    };
    using Done = std::function<void(Outcome)>;

    virtual ~HttpTransport() = default;
    // Starts a GET. done runs exactly once, on any thread, unless the
    // transport is destroyed first (then it never runs).
    virtual void get(Request request, Done done) = 0;

    // A transport with no threads of its own (the browser's) answers only
    // while the main thread lets the platform run: then done runs from
    // inside waitForOutcomes, which returns once something came in or
    // seconds of real time have gone (0: only what is in already). Others
    // answer from their own threads and need none of this.
    virtual bool answersOnlyWhileWaited() const { return false; }
    virtual void waitForOutcomes(double seconds) { (void)seconds; }
};

}  // namespace engine
