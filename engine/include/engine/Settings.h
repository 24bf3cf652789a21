#pragma once
#include <map>
#include <string>

namespace engine {

// Typed key-value store kept in one file ("settings.dat") in the writable
// folder. Values live in memory; flush() writes them atomically (temporary
// file, fsync, rename), so a crash leaves the old or the new file, never a
// broken one. A broken or unreadable file reads as empty and is moved aside
// ("settings.dat.broken") before the next successful flush replaces it.
// Every set and flush is recorded in the event log.
class Settings {
public:
    static Settings* getInstance();
    // Forgets the loaded state; the next access reads the file again (tests,
    // and a change of writable folder).
    static void reset();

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
