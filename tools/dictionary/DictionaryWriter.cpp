/*
 * Turns dictionary rows into a SQLite file that replaces the old one in a single step. The rows
 * are sorted and stripped of duplicates, counted for the summary, inserted in that order within
 * one transaction and then indexed. The database has to be closed before it is synced, and synced
 * before it is renamed; a failure at any of these steps skips the later ones and removes the
 * partial file.
 */
#include "DictionaryWriter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// Sorts by name, drops repeated (name, reading) pairs keeping the lowest cost,
// then puts each name's readings in rising cost, so the most common reading
// is the first row a lookup returns.
void normalise(std::vector<DictionaryRow>& rows) {
    // Cost is the last key, so the cheapest copy of a pair comes first and is the one std::unique
    // keeps. For one name, (x, 5), (x, 3), (b, 4) become b4, x3, x5; x5 is dropped and the second
    // sort gives x3, b4.
    std::sort(rows.begin(), rows.end(), [](const DictionaryRow& a, const DictionaryRow& b) {
        return std::tie(a.name, a.furigana, a.cost) < std::tie(b.name, b.furigana, b.cost);
    });
    rows.erase(std::unique(rows.begin(), rows.end(),
                           [](const DictionaryRow& a, const DictionaryRow& b) {
                               return a.name == b.name && a.furigana == b.furigana;
                           }),
               rows.end());
    // Stable, so readings of equal cost stay in furigana order and the output does not depend on
    // the input's order.
    std::stable_sort(rows.begin(), rows.end(), [](const DictionaryRow& a, const DictionaryRow& b) {
        return std::tie(a.name, a.cost) < std::tie(b.name, b.cost);
    });
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
    // SQLite allocates the message, so it is released with sqlite3_free, which accepts null.
    sqlite3_free(message);
    return false;
}

bool fillDatabase(sqlite3* db, const std::vector<DictionaryRow>& rows, std::string& error) {
    // A fresh file that is renamed into place only when complete needs no
    // journal and no syncs while it is written.
    if (!exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE;", error) ||
        !exec(db, "BEGIN", error) ||
        !exec(db,
              "CREATE TABLE word(name TEXT, furigana TEXT);"
              "CREATE TABLE db_version(version INTEGER);"
              "INSERT INTO db_version(version) VALUES(1);",
              error))
        return false;

    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO word(name, furigana) VALUES(?1, ?2)", -1, &insert, nullptr) !=
        SQLITE_OK) {
        error = std::string("prepare insert: ") + sqlite3_errmsg(db);
        return false;
    }
    // Insertion order matters: rowids rise with it, and index entries with equal names are ordered
    // by rowid, so a lookup by name meets the cheapest reading first.
    for (const auto& row : rows) {
        // SQLITE_STATIC makes SQLite use the string's memory without copying it; `rows` must stay
        // unchanged while the statement uses it.
        sqlite3_bind_text(insert, 1, row.name.data(), static_cast<int>(row.name.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, row.furigana.data(), static_cast<int>(row.furigana.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            error = std::string("insert: ") + sqlite3_errmsg(db);
            // An unfinalized statement would make the caller's sqlite3_close fail with the
            // database still open.
            sqlite3_finalize(insert);
            return false;
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Built after the inserts: one sort instead of a b-tree update per row.
    return exec(db, "CREATE INDEX word_name ON word(name)", error) && exec(db, "COMMIT", error);
}

// SQLite's own syncs are switched off while filling, so this fsync is what puts the data on disk
// before the rename.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool writeDictionary(const std::string& path, std::vector<DictionaryRow>& rows, DictionarySummary& summary,
                     std::string& error) {
    normalise(rows);
    summary.rows = rows.size();
    // Equal names are neighbours after normalise, so counting the changes of name counts the
    // distinct names.
    summary.names = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].name != rows[i - 1].name) ++summary.names;

    const std::string partial = path + ".partial";
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        error = "cannot create " + parent.string() + ": " + ec.message();
        return false;
    }
    // A leftover from an interrupted run would make CREATE TABLE fail. The error code is ignored,
    // as the file is usually absent.
    fs::remove(partial, ec);

    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(partial.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
              SQLITE_OK;
    if (!ok) error = "cannot create " + partial + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    if (ok) ok = fillDatabase(db, rows, error);
    // Runs after a failed open too, since SQLite usually hands back a handle even then; closing
    // null does nothing. Testing `ok` keeps the first error message.
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        error = "cannot close " + partial;
        ok = false;
    }
    if (ok && !syncFile(partial)) {
        error = "cannot sync " + partial;
        ok = false;
    }
    // The partial file sits in the same folder, so the rename stays within one file system and
    // replaces the target atomically.
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + partial + " to " + path;
        ok = false;
    }
    if (!ok) fs::remove(partial, ec);
    return ok;
}
