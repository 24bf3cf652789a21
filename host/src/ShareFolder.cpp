#include "ShareFolder.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "LocalTime.h"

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
    if (imagePath.empty()) return std::nullopt;
    std::error_code ec;
    const fs::path dir(m_folder);
    fs::create_directories(dir, ec);
    const std::string base = m_prefix + "-" + localTime("%Y%m%d-%H%M%S");
    const std::string ext = imageExtension(imagePath);
    std::string stem = base;
    for (int n = 2; fs::exists(dir / (stem + ext)) || fs::exists(dir / (stem + ".txt")); ++n)
        stem = base + "-" + std::to_string(n);
    const fs::path image = dir / (stem + ext);
    if (!fs::copy_file(imagePath, image, ec) || ec) {
        fs::remove(image, ec);
        return std::nullopt;
    }
    std::ofstream(dir / (stem + ".txt"), std::ios::binary) << message;
    return image.string();
}

}  // namespace host
