/*
 * Caches the UTC time as text, which update() rebuilds only when the second changes, and
 * appendLogTime() adds the milliseconds of the latest update().
 */
#include "WallClock.h"

#include <cstdio>

#include "HttpText.h"

void WallClock::update() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    m_millis = now.tv_nsec / 1000000;
    if (now.tv_sec == m_second) return;
    m_second = now.tv_sec;
    m_httpDate = httptext::formatDate(m_second);
    std::tm utc{};
    gmtime_r(&m_second, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    m_isoSecond = text;
}

void WallClock::appendLogTime(std::string& out) const {
    // Padded to three digits: 47 gives '0', '4' and '7', so the text ends in ".047Z".
    const char millis[] = {'.', static_cast<char>('0' + m_millis / 100), static_cast<char>('0' + m_millis / 10 % 10),
                           static_cast<char>('0' + m_millis % 10), 'Z'};
    out += m_isoSecond;
    out.append(millis, sizeof millis);
}
