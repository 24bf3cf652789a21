#pragma once
#include <map>
#include <string>

namespace engine {

class Files;

// Typed key-value store kept in one file in the writable folder, whose first
// line is a format tag (both named by the engine configuration). Values live
// in memory; flush() writes them atomically (temporary file, fsync, rename),
// so a crash leaves the old or the new file, never a broken one. A broken or
// unreadable file reads as empty and is moved aside ("<name>.broken") before
// the next successful flush replaces it. Every set and flush is recorded in
// the event log. The file is read on first access.
class Settings {
public:
    // The current engine context's settings.
    static Settings* getInstance();
    Settings(const Files& files, std::string fileName, std::string formatTag);

    bool getBool(const std::string& key, bool defaultValue = false);
    int getInt(const std::string& key, int defaultValue = 0);
    std::string getString(const std::string& key, const std::string& defaultValue = "");
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    // Any bytes, NUL included.
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key);
    // Returns false when the file could not be written; memory keeps the values.
    bool flush();

    std::string getFilePath() const;

private:
    void load();
    const Files& m_files;
    std::string m_fileName;
    std::string m_formatTag;
    struct Entry {
        char type;  // 'b', 'i' or 's'
        std::string text;
    };
    bool m_loaded = false;
    // The file on disk could not be read; it is moved aside by the next
    // successful flush.
    bool m_broken = false;
    std::map<std::string, Entry> m_entries;
};

}  // namespace engine
