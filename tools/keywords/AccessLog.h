#pragma once
#include <cstddef>
#include <string>
#include <string_view>

class WallClock;

// One line per answer, gathered in memory and written to stderr in blocks
// (at most a second late, and at exit), one write per block so that the
// blocks of several threads never mix inside a line:
//   2024-01-02T03:04:05.678Z GET /keyword 200 817 0.012ms
// The line holds the path only, never the query, so the word stays out.
class AccessLog {
public:
    AccessLog() = default;
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;
    ~AccessLog() { flush(); }

    void add(const WallClock& clock, std::string_view method, std::string_view path, int status, size_t bytes,
             double milliseconds);
    void flush();
    bool empty() const { return m_buffer.empty(); }

private:
    std::string m_buffer;
};
