/*
 * Holds cookies as raw lines of a Netscape cookie file, oldest first, and writes them back below
 * the file's header. load fills the jar from file bytes, while update replaces its content and
 * keeps known cookies at their old rank. Both finish with trim, which drops lines from the front
 * until the limits on count and size hold.
 */
#include "engine/net/CookieJar.h"

#include <algorithm>
#include <map>

namespace engine {
namespace {

const char* const kHttpOnly = "#HttpOnly_";
const char* const kFileHeader = "# Netscape HTTP Cookie File\n";

// A cookie's identity: domain, path and name (fields 1, 3 and 6 of 7,
// separated by tabs); its value and expiry may change.
std::string identityOf(const std::string& line) {
    // Without the prefix, a cookie has the same identity whether or not it is marked HttpOnly.
    std::string rest = line.compare(0, 10, kHttpOnly) == 0 ? line.substr(10) : line;
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t tab = rest.find('\t', start);
        fields.push_back(rest.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    // Empty stands for a malformed line; a real identity contains at least its two tabs.
    if (fields.size() != 7) return {};
    return fields[0] + '\t' + fields[2] + '\t' + fields[5];
}

bool isCookieLine(const std::string& line) {
    if (line.empty()) return false;
    if (line[0] == '#' && line.compare(0, 10, kHttpOnly) != 0) return false;  // a comment
    return !identityOf(line).empty();
}

}  // namespace

void CookieJar::load(const std::string& fileBytes) {
    m_lines.clear();
    size_t start = 0;
    while (start < fileBytes.size()) {
        size_t end = fileBytes.find('\n', start);
        if (end == std::string::npos) end = fileBytes.size();
        std::string line = fileBytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isCookieLine(line)) m_lines.push_back(std::move(line));
        start = end + 1;
    }
    trim();
}

// lines is the complete new content: a cookie missing from it leaves the jar. Returns true if trim
// had to drop some of the lines.
bool CookieJar::update(const std::vector<std::string>& lines) {
    // Where each cookie stood in the jar, by identity.
    std::map<std::string, size_t> age;
    for (size_t i = 0; i < m_lines.size(); ++i) age[identityOf(m_lines[i])] = i;
    std::vector<std::pair<size_t, std::string>> ordered;
    size_t next = m_lines.size();
    for (const std::string& line : lines) {
        if (!isCookieLine(line)) continue;
        const auto it = age.find(identityOf(line));
        // In a jar of three, known cookies keep ranks 0 to 2 and the first new one gets 3.
        ordered.emplace_back(it == age.end() ? next++ : it->second, line);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_lines.clear();
    for (auto& item : ordered) m_lines.push_back(std::move(item.second));
    // Taken after the filter, so rejected lines do not count as trimmed.
    const size_t given = m_lines.size();
    trim();
    return m_lines.size() != given;
}

void CookieJar::trim() {
    size_t bytes = 0;
    // The extra byte is the newline that fileBytes adds; the header is not counted.
    for (const std::string& line : m_lines) bytes += line.size() + 1;
    // A line longer than kMaxBytes goes too, along with all older ones.
    while (!m_lines.empty() && (m_lines.size() > kMaxCookies || bytes > kMaxBytes)) {
        bytes -= m_lines.front().size() + 1;
        m_lines.pop_front();
    }
}

std::string CookieJar::fileBytes() const {
    std::string out = kFileHeader;
    for (const std::string& line : m_lines) out += line + '\n';
    return out;
}

}  // namespace engine
