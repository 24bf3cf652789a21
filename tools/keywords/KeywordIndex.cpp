/*
 * Copies the word table out of SQLite into flat arrays and a hash table, and looks words up there.
 * load gathers the rows by name, lays all text in one string, describes it by offsets and lengths,
 * and last fills the slots that find probes. The database is closed when load returns. load must
 * finish before other threads start looking up, as nothing here locks.
 */
#include "KeywordIndex.h"

#include <sqlite3.h>

#include <unordered_map>

namespace {

struct Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
    ~Database() {
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one. Both calls accept null, so a half-opened Database is released too.
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    std::string message() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
};

} // namespace

uint64_t KeywordIndex::hash(std::string_view text) {
    // FNV-1a: the keys are short, so a simple byte hash is as fast as any.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    // Slots are picked by the low bits alone, so the high bits are folded into them.
    return h ^ (h >> 29);
}

bool KeywordIndex::load(const std::string& path, std::string& error) {
    Database d;
    // rowid order is the order the rows were stored in, which is the order
    // readings are given back.
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(d.db, "SELECT name, furigana FROM word ORDER BY rowid", -1, &d.query, nullptr) !=
            SQLITE_OK) {
        error = d.message();
        return false;
    }

    // name -> its readings, first gathered by name so that a word's rows need
    // not be next to each other in the file.
    std::vector<std::pair<std::string, std::vector<std::string>>> grouped;
    // Maps a name to its place in grouped, which keeps the order in which names first appear.
    std::unordered_map<std::string, size_t> position;
    int rc;
    while ((rc = sqlite3_step(d.query)) == SQLITE_ROW) {
        // SQLite's text pointers last only until the next step, so name and reading are copied
        // within the round.
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(d.query, 0));
        const size_t nameLength = static_cast<size_t>(sqlite3_column_bytes(d.query, 0));
        const auto* reading = reinterpret_cast<const char*>(sqlite3_column_text(d.query, 1));
        const size_t readingLength = static_cast<size_t>(sqlite3_column_bytes(d.query, 1));
        if (!name) continue;
        std::string key(name, nameLength);
        auto [it, added] = position.emplace(key, grouped.size());
        if (added) grouped.emplace_back(std::move(key), std::vector<std::string>{});
        // An empty reading is no reading: it is never answered.
        if (reading && readingLength > 0) grouped[it->second].second.emplace_back(reading, readingLength);
    }
    // Any other code means the rows stopped short; the partial result is dropped before a member
    // is touched.
    if (rc != SQLITE_DONE) {
        error = d.message();
        return false;
    }

    m_text.clear();
    m_readings.clear();
    m_entries.clear();
    size_t textBytes = 0, readingCount = 0;
    for (const auto& [name, readings] : grouped) {
        textBytes += name.size();
        for (const auto& r : readings) textBytes += r.size();
        readingCount += readings.size();
    }
    // Span holds 32-bit offsets, so all text together has to fit in that range.
    if (textBytes > UINT32_MAX) {
        error = "keyword data too large";
        return false;
    }
    m_text.reserve(textBytes);
    m_readings.reserve(readingCount);
    m_entries.reserve(grouped.size());
    auto append = [this](const std::string& s) {
        const Span span{static_cast<uint32_t>(m_text.size()), static_cast<uint32_t>(s.size())};
        m_text += s;
        return span;
    };
    for (const auto& [name, readings] : grouped) {
        // A first word of 6 bytes with readings of 9 and 12 gets name {0, 6}, readings {6, 9} and
        // {15, 12}, and firstReading 0; the next name starts at 27, with firstReading 2.
        Entry e{append(name), static_cast<uint32_t>(m_readings.size()), static_cast<uint32_t>(readings.size())};
        for (const auto& r : readings) m_readings.push_back(append(r));
        m_entries.push_back(e);
    }

    // A power of two lets a mask replace the remainder, and at least half the slots stay empty,
    // which is what ends the probing in find. Nine entries need 18 slots and so get 32.
    size_t slots = 16;
    while (slots < m_entries.size() * 2) slots *= 2;
    m_slots.assign(slots, 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Span& n = m_entries[i].name;
        size_t s = hash(std::string_view(m_text.data() + n.offset, n.length)) & (slots - 1);
        while (m_slots[s] != 0) s = (s + 1) & (slots - 1);
        m_slots[s] = static_cast<uint32_t>(i + 1);
    }
    return true;
}

const KeywordIndex::Entry* KeywordIndex::find(std::string_view word) const {
    // Before a load there are no slots, and the mask would wrap round.
    if (m_slots.empty()) return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = hash(word) & mask; m_slots[s] != 0; s = (s + 1) & mask) {
        const Entry& e = m_entries[m_slots[s] - 1];
        // Different words can meet in one slot, so the text itself decides.
        if (std::string_view(m_text.data() + e.name.offset, e.name.length) == word) return &e;
    }
    return nullptr;
}

size_t KeywordIndex::bytes() const {
    return m_text.capacity() + m_readings.capacity() * sizeof(Span) + m_entries.capacity() * sizeof(Entry) +
           m_slots.capacity() * sizeof(uint32_t);
}
