#pragma once
#include <string>

struct sqlite3;

// Read-only connections to a dictionary file; nothing but a regular file
// is opened.
namespace dictionaryfile {

// Null when path holds no regular file (with followLinks false, a link to
// one counts as none) or SQLite cannot open it.
sqlite3* openForReading(const std::string& path, bool followLinks);

}  // namespace dictionaryfile
