#include "Leaderboard.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LocalTime.h"
#include "engine/files/SafeFiles.h"

namespace host {
namespace {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return m_st != nullptr; }
    sqlite3_stmt* get() const { return m_st; }

    void bind(int index, int value) { sqlite3_bind_int(m_st, index, value); }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(m_st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    bool step() { return sqlite3_step(m_st) == SQLITE_ROW; }
    int integer(int column) { return sqlite3_column_int(m_st, column); }
    std::string text(int column) {
        const unsigned char* t = sqlite3_column_text(m_st, column);
        return t ? reinterpret_cast<const char*>(t) : "";
    }

private:
    sqlite3_stmt* m_st = nullptr;
};

// SQLite opens its files (the database and the journals beside it)
// through links and would wait on a FIFO. The database must be a regular
// file or absent; whatever is not a regular file at a journal's name is
// cleared (SQLite makes and removes those files itself), a folder there
// keeps the leaderboard closed.
bool safeToOpen(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return false;
    for (const char* side : {"-journal", "-wal", "-shm"})
        if (!engine::safefiles::clearNonRegular(path + side)) return false;
    return true;
}

}  // namespace

Leaderboard::Leaderboard(const std::string& path) {
    struct stat before;
    const bool existed = ::lstat(path.c_str(), &before) == 0;
    if (!safeToOpen(path) || sqlite3_open_v2(path.c_str(), &m_db,
                                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                                             nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, 1000);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS scores(score INTEGER NOT NULL, date TEXT NOT NULL);"
        "CREATE TABLE IF NOT EXISTS achievements(id TEXT PRIMARY KEY, value INTEGER NOT NULL, date TEXT NOT NULL);";
    if (sqlite3_exec(m_db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        // A database made just now and left empty (a full disk) goes again.
        struct stat st;
        if (!existed && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) ::unlink(path.c_str());
    }
}

Leaderboard::~Leaderboard() { sqlite3_close(m_db); }

void Leaderboard::addScore(int score) {
    Statement st(m_db, "INSERT INTO scores(score, date) VALUES(?1, ?2)");
    if (!st) return;
    st.bind(1, score);
    st.bind(2, localTime("%Y-%m-%d %H:%M:%S"));
    st.step();
}

void Leaderboard::addAchievement(const std::string& id, int value) {
    Statement st(m_db,
                 "INSERT INTO achievements(id, value, date) VALUES(?1, ?2, ?3) "
                 "ON CONFLICT(id) DO UPDATE SET value = excluded.value, date = excluded.date "
                 "WHERE excluded.value > achievements.value");
    if (!st) return;
    st.bind(1, id);
    st.bind(2, value);
    st.bind(3, localTime("%Y-%m-%d %H:%M:%S"));
    st.step();
}

std::vector<Leaderboard::Entry> Leaderboard::bestScores(int limit) {
    // A give-up before the first word scores nothing and is no entry; a
    // score reached again stays where it was first reached.
    Statement st(m_db,
                 "SELECT score, date FROM scores WHERE rowid IN "
                 "(SELECT min(rowid) FROM scores WHERE score > 0 GROUP BY score) "
                 "ORDER BY score DESC LIMIT ?1");
    std::vector<Entry> out;
    if (!st) return out;
    st.bind(1, limit);
    while (st.step()) out.push_back({st.integer(0), st.text(1)});
    return out;
}

std::vector<Leaderboard::Achievement> Leaderboard::achievements() {
    Statement st(m_db, "SELECT id, value, date FROM achievements ORDER BY id");
    std::vector<Achievement> out;
    if (!st) return out;
    while (st.step()) out.push_back({st.text(0), st.integer(1), st.text(2)});
    return out;
}

}  // namespace host
