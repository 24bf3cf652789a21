#pragma once
#include <functional>
#include <map>
#include <string>

namespace engine {

class Files;

// Typed key-value store kept in one file in the writable folder, whose first
// line is a format tag (the engine configuration names both; "settings.dat"
// below stands for the file). Values live in memory; flush() writes them atomically (temporary
// file, fsync, rename), so a crash leaves the old or the new file, never a
// broken one. A broken or unreadable file (or anything but a regular file)
// reads as empty and is moved aside ("settings.dat.broken", or
// "settings.dat.broken-2" and on where a folder holds that name) before the
// next successful flush replaces it. Every set and flush is recorded in the
// event log.
//
// Several processes may share the file (two windows of the game). A flush
// holds a lock ("settings.dat.lock") while it reads the file again, merges
// and writes: keys this process did not change take the file's values; a
// key it changed goes through the key's merge rule when it has one, and
// otherwise keeps this process's value (the later change wins).
//
// The file is read on first access. The engine context owns the store.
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
    // Takes in what other processes have flushed since this one last read
    // or wrote the file, merged as a flush merges; writes nothing.
    void refresh();

    // Called for a key this process changed: base is the value it last read
    // from the file, theirs the file's value now. Text forms: an int's
    // decimal digits, a bool's "0" or "1", a string's bytes; "" for an
    // absent value. Returns the value to keep.
    using MergeRule =
        std::function<std::string(const std::string& base, const std::string& mine, const std::string& theirs)>;
    void setMergeRule(const std::string& key, MergeRule rule);

    std::string getFilePath() const;

private:
    struct Entry {
        char type;  // 'b', 'i' or 's'
        std::string text;
        bool operator==(const Entry& o) const { return type == o.type && text == o.text; }
    };
    using Entries = std::map<std::string, Entry>;
    enum class FileState { Missing, Read, Broken };

    void load();
    FileState readFile(Entries& out) const;
    const Files& m_files;
    std::string m_fileName;
    std::string m_formatTag;
    // Merges the file's entries into memory; they become the new base.
    void mergeFromFile(const Entries& theirs);
    // Lock, read the file again and merge; the state of the file.
    FileState takeInFile();

    bool m_loaded = false;
    // The file on disk could not be read; it is moved aside by the next
    // successful flush.
    bool m_broken = false;
    Entries m_entries;
    // The file's entries as this process last read or wrote them.
    Entries m_base;
    std::map<std::string, MergeRule> m_rules;
};

}  // namespace engine
