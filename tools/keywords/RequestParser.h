#pragma once
#include <cstddef>

#include "HttpRequest.h"

// Reads one HTTP/1.x request head from a buffer that grows as bytes arrive.
// Each call looks only at the bytes it has not seen, so a head that arrives
// a byte at a time costs no more than one that arrives at once. The size of
// the request line, the number of header lines and their bytes are capped;
// past a cap the request fails with 414 or 431, and a head that breaks the
// grammar fails with 400 (505 for a version other than 1.x).
class RequestParser {
public:
    enum class State { Incomplete, Complete, Failed };

    static constexpr size_t kMaxRequestLine = 8192;
    static constexpr size_t kMaxHeaderBytes = 16384;
    static constexpr size_t kMaxHeaderLines = 100;

    // `data` holds the bytes of this request from its start; `size` never
    // shrinks between calls until reset().
    State feed(const char* data, size_t size);

    // After Complete: the head, and how many bytes of `data` it took.
    const HttpRequest& request() const { return m_request; }
    size_t consumed() const { return m_end; }
    // After Failed: the status to answer with.
    int failure() const { return m_failure; }
    void reset() { *this = RequestParser(); }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    State fail(int status) {
        m_failure = status;
        return State::Failed;
    }
    State finish(const char* data);
    bool parseRequestLine(const char* line, size_t length);

    size_t m_scan = 0;              // the next byte not yet looked at
    size_t m_lineStart = 0;         // where the current line began
    size_t m_requestStart = kNone;  // where the request line began
    size_t m_requestLineLength = 0;
    size_t m_headersStart = kNone;  // where the first header line began
    size_t m_headerLines = 0;
    size_t m_end = 0;
    int m_failure = 0;
    HttpRequest m_request;
};
