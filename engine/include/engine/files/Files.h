#pragma once
#include <string>
#include <vector>

namespace engine {

class Storage;

// Resource lookup and the writable folder. Search folders are relative to the
// resource root (or absolute); a file name is tried in each search folder in
// order, then at the root itself.
class Files {
public:
    // The current engine context's files.
    static Files* getInstance();
    // folderName: the writable folder's name in the platform's storage
    // (none: among the temporary files).
    explicit Files(std::string folderName = "app", Storage* storage = nullptr)
        : m_folderName(std::move(folderName)), m_storage(storage) {}

    void setResourceRoot(const std::string& dir);
    void addSearchFolder(const std::string& path, bool front = false);
    void setSearchFolders(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchFolders() const { return m_searchFolders; }

    // Full path of the first match, or "" when nowhere found. An absolute
    // name is returned as is when the file exists.
    std::string findFile(const std::string& name) const;
    // Whole file as bytes; empty when missing or unreadable.
    std::string readBytes(const std::string& path) const;
    // Replaces the file with all bytes at once (see safefiles::replaceFile);
    // false on any error, and then the file is as it was.
    bool writeBytes(const std::string& data, const std::string& path) const;

    // Ends with '/'. Created on first use. By default the platform's folder
    // of the name given at construction (the desktop's: under
    // $XDG_DATA_HOME, else ~/.local/share).
    std::string getWritableFolder() const;
    void setWritableFolder(const std::string& dir);

private:
    // The places name may be, in the order they are looked at.
    std::vector<std::string> candidates(const std::string& name) const;

    std::string m_folderName;
    Storage* m_storage;
    std::string m_root;
    std::vector<std::string> m_searchFolders;
    std::string m_writable;
};

}  // namespace engine
