#include "dictionary/DictionaryFile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/files/SafeFiles.h"

namespace dictionaryfile {

sqlite3* openForReading(const std::string& path, bool followLinks) {
    // SQLite would wait on a FIFO for ever: only a regular file is opened,
    // and the journal names beside it hold no link, FIFO or socket (a
    // reader looks for a journal left by a crash).
    struct stat st;
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (!followLinks) {
        for (const char* side : {"-journal", "-wal"})
            if (!engine::safefiles::clearNonRegular(path + side)) return nullptr;
    }
    const int flags = SQLITE_OPEN_READONLY | (followLinks ? 0 : SQLITE_OPEN_NOFOLLOW);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace dictionaryfile
