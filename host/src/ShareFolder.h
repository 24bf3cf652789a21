#pragma once
#include <optional>
#include <string>

namespace host {

// Where shared pictures go on the desktop: a picture and its message are
// copied side by side into one folder, as <prefix>-<date>-<time>.<ext> and
// the same name with ".txt"; two shares in the same second get distinct
// names.
class ShareFolder {
public:
    ShareFolder(std::string folder, std::string prefix);
    // The path of the saved picture, or nothing when the picture and its
    // message could not both be saved whole (then nothing is left behind).
    std::optional<std::string> save(const std::string& message, const std::string& imagePath) const;

private:
    std::string m_folder;
    std::string m_prefix;
};

}  // namespace host
