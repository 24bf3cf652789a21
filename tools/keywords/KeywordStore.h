#pragma once
#include <string>
#include <vector>

// Read-only access to the keyword data (table word(name, furigana)). Safe to
// use from many threads at once: each thread opens its own read-only
// connection on first use and keeps it, with its prepared query, until the
// thread ends.
class KeywordStore {
public:
    explicit KeywordStore(std::string path);

    // Opens the data once and runs the query, so a missing or foreign file is
    // reported at start-up rather than on the first request.
    bool check(std::string& error) const;

    // The readings stored for `word`, matched byte for byte, in stored order.
    // False on a database error (not for an unknown word).
    bool readings(const std::string& word, std::vector<std::string>& out) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
