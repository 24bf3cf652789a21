#include "dictionary/SqlHelper.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "dictionary/DictionaryFile.h"
#include "engine/core/EngineContext.h"
#include "engine/files/FileLock.h"
#include "engine/files/Files.h"
#include "engine/files/SafeFiles.h"

namespace {

const char* const kAssetName = "dictionary_master.db";
// A working copy older than this is replaced by the asset.
const int kExpectedVersion = 1;

// How long a game waits for another one (on the same folder) to finish
// its copy before it makes its own; the copy takes well under a second.
constexpr std::chrono::seconds kCopyWait{10};

// The last row of db_version; 0 when the file is no database or has no row.
int readVersion(const std::string& path) {
    int version = 0;
    if (sqlite3* db = dictionaryfile::openForReading(path, false)) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "select version from db_version", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    return version;
}

// A regular file (not a link) of the expected version or later.
bool isCurrentCopy(const std::string& path) {
    return engine::safefiles::isRegularFile(path) && readVersion(path) >= kExpectedVersion;
}

std::string assetPath() { return engine::Files::getInstance()->findFile(kAssetName); }

// The whole asset in one read; empty when it cannot be found or read.
std::string readAsset() {
    const std::string path = assetPath();
    std::string bytes;
    if (path.empty() ||
        engine::safefiles::readRegularFile(path, bytes, engine::safefiles::kNoLimit, engine::safefiles::Links::Follow) !=
            engine::safefiles::ReadStatus::Ok)
        return {};
    return bytes;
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
    const std::string path = engine::Files::getInstance()->getWritableFolder() + fileName;
    setupDatabase(path, checkVersion);
    dbPath = path;
}

void SqlHelper::setupDatabase(std::string path, bool checkVersion) {
    if (checkVersion && isCurrentCopy(path)) return;
    // Games started together on one folder make the copy once: the others
    // wait here, then find it made. Readers never see a partial copy, as
    // the copy is renamed into place whole.
    engine::FileLock lock(path + ".lock", engine::FileLock::Mode::Exclusive, kCopyWait);
    if (checkVersion && isCurrentCopy(path)) return;
    // A copy cut short by a killed game is no one's now.
    if (lock.held()) engine::safefiles::removeLeftovers(path);
    // A folder in its place cannot be replaced: no 24 MB written in vain.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
    // An unreadable asset leaves whatever is there.
    const std::string bytes = readAsset();
    if (bytes.empty()) return;
    engine::safefiles::replaceFile(path, bytes);
}

std::string SqlHelper::getAssetPath() const { return assetPath(); }
