#include "dictionary/DictionaryFile.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include "engine/net/HttpClient.h"

namespace dictionaryfile {
namespace {

// A file: URI; every byte but the unreserved ones and '/' percent-encoded,
// so a folder name holding '?', '#' or '%' stays a path. Immutable: SQLite
// then takes no lock and looks for no journal beside the file (where a FIFO
// would make it wait for ever).
std::string uriOf(const std::string& path) {
    std::string uri = "file:";
    for (size_t from = 0;;) {
        const size_t slash = path.find('/', from);
        uri += engine::HttpClient::escape(path.substr(from, slash - from));
        if (slash == std::string::npos) break;
        uri += '/';
        from = slash + 1;
    }
    return uri + "?immutable=1";
}

}  // namespace

sqlite3* openForReading(const std::string& path, bool followLinks) {
    // SQLite would wait on a FIFO for ever: only a regular file is opened.
    struct stat st;
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | (followLinks ? 0 : SQLITE_OPEN_NOFOLLOW);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(uriOf(path).c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

}  // namespace dictionaryfile
