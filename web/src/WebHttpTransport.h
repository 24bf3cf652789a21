#pragma once
#include <map>

#include "engine/platform/HttpTransport.h"

// fetch() in the page. Each outcome waits in the page until pump() collects
// it, at the start of a frame or while the engine waits for answers, so done
// always runs on the main loop, exactly once. The browser keeps the
// cookies; the request's cookie file is unused.
class WebHttpTransport final : public engine::HttpTransport {
public:
    void get(Request request, Done done) override;
    bool answersOnlyWhileWaited() const override { return true; }
    // Lets the page run (a few milliseconds at a time) until an outcome has
    // come in or seconds have gone.
    void waitForOutcomes(double seconds) override;
    // Hands over every outcome that has come in; how many there were.
    int pump();

private:
    int m_nextId = 1;
    std::map<int, Done> m_waiting;
};
