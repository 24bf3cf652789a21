#pragma once
#include <map>

#include "engine/platform/HttpTransport.h"

// fetch() in the page. Each outcome waits in the page until pump() collects
// it at the start of a frame, so done always runs on the main loop, exactly
// once. The browser keeps the cookies; the request's cookie file is unused.
class WebHttpTransport final : public engine::HttpTransport {
public:
    void get(Request request, Done done) override;
    // Hands over every outcome that has come in; the frame loop calls it.
    void pump();

private:
    int m_nextId = 1;
    std::map<int, Done> m_waiting;
};
