#pragma once
#include <string>

struct sqlite3;

// Read-only connections to a dictionary file. Dictionary files are only
// ever replaced whole (renamed into place), never changed in place, so a
// reader needs no locks and no journal: nothing beside the file itself is
// opened, and nothing but a regular file is opened at all.
namespace dictionaryfile {

// Null when path holds no regular file (with followLinks false, a link to
// one counts as none) or SQLite cannot open it.
sqlite3* openForReading(const std::string& path, bool followLinks);

}  // namespace dictionaryfile
