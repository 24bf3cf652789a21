/*
 * Looks readings up directly in the SQLite file, with one read-only connection per thread.
 * readings opens that connection on first use and keeps it with its prepared query for later
 * calls, while check uses a short-lived one of its own.
 */
#include "KeywordStore.h"

#include <sqlite3.h>

#include <utility>

namespace {

constexpr const char* kQuery = "SELECT furigana FROM word WHERE name = ?1";

struct Connection {
    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;

    void close() {
        sqlite3_finalize(query);
        sqlite3_close(db);
        query = nullptr;
        db = nullptr;
        // An empty path marks the connection as closed, which is what readings compares against.
        // With the pointers reset as well, close can be called again without harm.
        path.clear();
    }
    ~Connection() { close(); }

    bool open(const std::string& file, std::string& error) {
        close();
        // NOMUTEX: the connection never leaves its thread.
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db, kQuery, -1, &query, nullptr) != SQLITE_OK) {
            // The message belongs to the connection, so it is copied before close. SQLite can hand
            // out a connection even when opening fails, which is why close is needed here.
            error = db ? sqlite3_errmsg(db) : "out of memory";
            close();
            return false;
        }
        path = file;
        return true;
    }
};

bool runQuery(Connection& c, const std::string& word, std::vector<std::string>& out) {
    out.clear();
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    sqlite3_reset(c.query);
    sqlite3_bind_text(c.query, 1, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(c.query)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(c.query, 0));
        if (text && *text) out.emplace_back(text, static_cast<size_t>(sqlite3_column_bytes(c.query, 0)));
    }
    // Resetting ends the read, so an idle thread holds no lock on the file; rc was saved before
    // it.
    sqlite3_reset(c.query);
    return rc == SQLITE_DONE;
}

} // namespace

KeywordStore::KeywordStore(std::string path) : m_path(std::move(path)) {}

bool KeywordStore::check(std::string& error) const {
    Connection c;
    if (!c.open(m_path, error)) return false;
    std::vector<std::string> ignored;
    if (!runQuery(c, "", ignored)) {
        error = sqlite3_errmsg(c.db);
        return false;
    }
    return true;
}

bool KeywordStore::readings(const std::string& word, std::vector<std::string>& out) const {
    // All stores used on a thread share this connection, so switching to one with another path
    // reopens it.
    thread_local Connection connection;
    std::string error;
    if (connection.path != m_path && !connection.open(m_path, error)) return false;
    // When the result is false, `out` may hold old or partial readings and must not be used.
    if (runQuery(connection, word, out)) return true;
    // A failed step may leave the connection unusable: start afresh next time.
    connection.close();
    return false;
}
