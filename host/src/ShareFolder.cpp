#include "ShareFolder.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <filesystem>

#include "LocalTime.h"
#include "engine/files/SafeFiles.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The picture keeps its own extension when it is a plain one.
std::string imageExtension(const std::string& path) {
    const std::string ext = fs::path(path).extension().string();
    if (ext.size() < 2 || ext.size() > 5) return ".jpg";
    for (size_t i = 1; i < ext.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(ext[i]))) return ".jpg";
    return ext;
}

}  // namespace

ShareFolder::ShareFolder(std::string folder, std::string prefix)
    : m_folder(std::move(folder)), m_prefix(std::move(prefix)) {}

std::optional<std::string> ShareFolder::save(const std::string& message, const std::string& imagePath) const {
    std::string picture;
    if (imagePath.empty() || engine::safefiles::readRegularFile(imagePath, picture) != engine::safefiles::ReadStatus::Ok ||
        picture.empty())
        return std::nullopt;
    // Our own folder, never one that a link leads to.
    const fs::path dir(m_folder);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return std::nullopt;

    const std::string time = localTime("%Y%m%d-%H%M%S");
    const std::string base = m_prefix.empty() ? time : m_prefix + "-" + time;
    const std::string ext = imageExtension(imagePath);
    std::string stem = base;
    auto taken = [&](const std::string& name) { return fs::symlink_status(dir / name, ec).type() != fs::file_type::not_found; };
    for (int n = 2; taken(stem + ext) || taken(stem + ".txt"); ++n) stem = base + "-" + std::to_string(n);
    // Both files whole, or neither (a full disk): a file that could not be
    // written whole is removed again.
    const fs::path image = dir / (stem + ext);
    if (!engine::safefiles::createFile(image.string(), picture)) return std::nullopt;
    if (!engine::safefiles::createFile((dir / (stem + ".txt")).string(), message)) {
        fs::remove(image, ec);
        return std::nullopt;
    }
    return image.string();
}

}  // namespace host
