#include "engine/files/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/files/SafeFiles.h"

#include "engine/core/EngineContext.h"
#include "engine/platform/Storage.h"

namespace engine {

namespace {
bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string absolutePath(const std::string& dir) {
    if (dir.empty()) return dir;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(dir, ec);
    return ec ? dir : p.lexically_normal().string();
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

Files* Files::getInstance() { return &EngineContext::current().files(); }

// Kept absolute: a full path handed back by the lookup must not resolve
// through the search folders a second time.
void Files::setResourceRoot(const std::string& dir) { m_root = withSlash(absolutePath(dir)); }

void Files::addSearchFolder(const std::string& path, bool front) {
    if (front)
        m_searchFolders.insert(m_searchFolders.begin(), path);
    else
        m_searchFolders.push_back(path);
}

void Files::setSearchFolders(const std::vector<std::string>& paths) { m_searchFolders = paths; }

std::vector<std::string> Files::candidates(const std::string& name) const {
    if (name.empty()) return {};
    if (isAbsolute(name)) return {name};
    std::vector<std::string> places;
    places.reserve(m_searchFolders.size() + 1);
    for (const std::string& sp : m_searchFolders) places.push_back(withSlash(isAbsolute(sp) ? sp : m_root + sp) + name);
    places.push_back(m_root + name);
    return places;
}

std::string Files::findFile(const std::string& name) const {
    for (const std::string& place : candidates(name))
        if (isRegularFile(place)) return place;
    return {};
}

std::string Files::readBytes(const std::string& path) const {
    // Read where found, without looking first: the first regular file there
    // is is the one read, as findFile would find it. Resources may
    // be linked in; only what they point at must be a regular file.
    std::string data;
    for (const std::string& place : candidates(path)) {
        const safefiles::ReadStatus status =
            safefiles::readRegularFile(place, data, safefiles::kNoLimit, safefiles::Links::Follow);
        if (status == safefiles::ReadStatus::Ok) return data;
        if (status != safefiles::ReadStatus::Missing && status != safefiles::ReadStatus::NotRegular) break;
    }
    return {};
}

bool Files::writeBytes(const std::string& data, const std::string& path) const {
    return safefiles::replaceFile(path, data);
}

std::string Files::getWritableFolder() const {
    std::string dir = m_writable;
    if (dir.empty()) {
        if (m_storage) {
            dir = withSlash(m_storage->writableFolder(m_folderName));
        } else {
            // No platform folder: one of our own among the temporary files.
            std::error_code ec;
            dir = withSlash((std::filesystem::temp_directory_path(ec) / m_folderName).string());
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

void Files::setWritableFolder(const std::string& dir) { m_writable = withSlash(absolutePath(dir)); }

}  // namespace engine
