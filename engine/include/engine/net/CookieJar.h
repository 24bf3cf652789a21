#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace engine {

// The cookies a service set, kept between runs in a file of one cookie a
// line (the Netscape cookie file form HTTP libraries read and write). The
// jar is capped by count and bytes: a service that sets more loses its
// oldest cookies first, so the file, and every request that carries the
// cookies, stays small.
class CookieJar {
public:
    static constexpr std::size_t kMaxCookies = 50;
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    // The jar as a file holds it: comment and blank lines skipped, the
    // newest within the caps kept.
    void load(const std::string& fileBytes);
    // Takes the cookies an HTTP library holds now, one line each: cookies
    // no longer among them are gone (expired, removed); new ones count as
    // the newest, in the order given. True when the lines given were over
    // the caps, so that the library must be given cookies() back.
    bool update(const std::vector<std::string>& lines);

    // Oldest first.
    const std::deque<std::string>& cookies() const { return m_lines; }
    std::string fileBytes() const;

private:
    void trim();
    std::deque<std::string> m_lines;
};

}  // namespace engine
