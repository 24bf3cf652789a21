#include "dictionary/SqlHelper.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "engine/EngineContext.h"
#include "engine/Files.h"

namespace {

const char* const kAssetName = "dictionary_master.db";
// A working copy older than this is replaced by the asset.
const int kExpectedVersion = 1;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

bool canOpenForReading(const std::string& path) { return FilePtr(std::fopen(path.c_str(), "rb")) != nullptr; }

// The last row of db_version; 0 when the file is no database or has no row.
int readVersion(const std::string& path) {
    int version = 0;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select version from db_version", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

// The whole asset in one read; empty when it cannot be found or read.
std::string readAsset() {
    const std::string assetPath = engine::Files::getInstance()->fullPathForFilename(kAssetName);
    if (assetPath.empty()) return {};
    FilePtr in(std::fopen(assetPath.c_str(), "rb"));
    if (!in || std::fseek(in.get(), 0, SEEK_END) != 0) return {};
    const long size = std::ftell(in.get());
    if (size <= 0 || std::fseek(in.get(), 0, SEEK_SET) != 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(&bytes[0], 1, bytes.size(), in.get()) != bytes.size()) return {};
    return bytes;
}

// Writes the bytes beside path and renames them over it, so a failed write
// never leaves a cut-short working copy in place of a good one.
void replaceFile(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return;
    std::remove(temporary.c_str());
}

}  // namespace

SqlHelper* SqlHelper::getInstance() {
    return &engine::EngineContext::current().singleton<SqlHelper>([] {
        auto helper = std::make_unique<SqlHelper>();
        helper->setupInternal(kAssetName, true);
        return helper;
    });
}

void SqlHelper::createDB() { setupInternal(kAssetName, false); }

void SqlHelper::setupInternal(std::string fileName, bool checkVersion) {
    const std::string path = engine::Files::getInstance()->getWritablePath() + fileName;
    setupDatabase(path, checkVersion);
    dbPath = path;
}

void SqlHelper::setupDatabase(std::string path, bool checkVersion) {
    bool present = checkVersion && canOpenForReading(path);
    if (present && readVersion(path) < kExpectedVersion) present = false;
    if (present) return;
    // An unreadable asset leaves whatever is there; lookups then find
    // nothing and words go to the online lookup.
    const std::string bytes = readAsset();
    if (bytes.empty()) return;
    replaceFile(path, bytes);
}
