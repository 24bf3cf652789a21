#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The time of day as the answers and the log write it, worked out once a
// second rather than once a request.
class WallClock {
public:
    void update();
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    const std::string& httpDate() const { return m_httpDate; }
    // "1994-11-06T08:49:37.123Z"
    void appendLogTime(std::string& out) const;

private:
    std::time_t m_second = -1;
    long m_millis = 0;
    std::string m_httpDate;
    std::string m_isoSecond;
};
