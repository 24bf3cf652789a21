#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every keyword and its readings, read once from the keyword data (SQLite,
// table word(name, furigana)) into one block of memory. Lookups touch no
// file and make no system call; the index never changes after load(), so
// any number of threads may look up at once.
class KeywordIndex {
public:
    // Reads the whole file. False with `error` set when it cannot be read or
    // is not keyword data.
    bool load(const std::string& path, std::string& error);

    // Calls `each` with every reading stored for `word` (matched byte for
    // byte), in stored order; returns how many there were.
    template <typename Each>
    size_t forEachReading(std::string_view word, Each&& each) const {
        const Entry* e = find(word);
        if (!e) return 0;
        for (uint32_t i = 0; i < e->readingCount; ++i) {
            const Span& r = m_readings[e->firstReading + i];
            each(std::string_view(m_text.data() + r.offset, r.length));
        }
        return e->readingCount;
    }

    size_t words() const { return m_entries.size(); }
    // Bytes held by the index.
    size_t bytes() const;

private:
    struct Span {
        uint32_t offset;
        uint32_t length;
    };
    struct Entry {
        Span name;
        uint32_t firstReading;
        uint32_t readingCount;
    };

    const Entry* find(std::string_view word) const;
    static uint64_t hash(std::string_view text);

    std::string m_text;               // every name and reading, back to back
    std::vector<Span> m_readings;     // grouped by entry
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_slots;    // open addressing: entry index + 1, 0 = empty
};
