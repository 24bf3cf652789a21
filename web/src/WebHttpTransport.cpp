/*
 * Pairs each fetch the page runs with its callback through an integer id. get() files the callback
 * under a fresh id and starts the fetch; pump() takes finished outcomes from the page and looks
 * the id up again. waitForOutcomes() repeats pump(), yielding to the page in between.
 */
#include "WebHttpTransport.h"

#include <climits>
#include <cstdlib>
#include <utility>

#include <emscripten.h>

#include "PageBridge.h"

namespace {

// Clamped so the product cannot overflow: 30 gives 30000, 2147483 or more gives INT_MAX.
int toMilliseconds(int seconds) { return seconds <= 0 ? 0 : seconds >= INT_MAX / 1000 ? INT_MAX : seconds * 1000; }

}  // namespace

void WebHttpTransport::get(Request request, Done done) {
    const int id = m_nextId++;
    m_waiting.emplace(id, std::move(done));
    const int cap = request.maxBody > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(request.maxBody);
    solochain_http_start(id, request.url.c_str(), toMilliseconds(request.connectTimeout),
                         toMilliseconds(request.readTimeout), cap);
}

void WebHttpTransport::waitForOutcomes(double seconds) {
    const double until = emscripten_get_now() + seconds * 1000.0;
    while (pump() == 0) {
        const double left = until - emscripten_get_now();
        // With no callback left to serve, waiting out the time would be pointless.
        if (left <= 0 || m_waiting.empty()) return;
        solochain_yield(left < 4 ? 1 : 4);
    }
}

int WebHttpTransport::pump() {
    int delivered = 0;
    int id = 0, completed = 0, status = 0, length = 0;
    char* body = nullptr;
    char* error = nullptr;
    while (solochain_http_take(&id, &completed, &status, &body, &length, &error)) {
        Outcome outcome;
        outcome.completed = completed != 0;
        outcome.status = status;
        outcome.body.assign(body, static_cast<std::size_t>(length));
        outcome.error = error;
        std::free(body);
        std::free(error);
        auto it = m_waiting.find(id);
        if (it == m_waiting.end()) continue;
        Done done = std::move(it->second);
        // Erased before the call, so a callback that starts another request finds the map
        // consistent.
        m_waiting.erase(it);
        ++delivered;
        done(std::move(outcome));
    }
    return delivered;
}
