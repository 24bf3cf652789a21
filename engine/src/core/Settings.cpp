/*
 * Keeps typed settings in memory and saves them as one text file. The getters, the setters, hasKey
 * and flush all go through load first, which reads the file once and takes either all of its
 * records or none. Setters change m_entries and log the change; nothing reaches the disk until
 * flush writes the whole map to a temporary file and renames it into place. m_broken carries a
 * failed read from load to flush, which then moves the old file aside instead of overwriting it.
 */
#include "engine/Settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EventLog.h"
#include "engine/Files.h"

namespace engine {

// File format, one record a line:
//   <format tag>
//   <type> <key in hex> <value in hex>      type b, i or s
//   end <number of records>
// Hex keeps every byte (NUL, line ends, invalid UTF-8) intact; the end line
// tells a complete file from a cut one.

namespace {
// The loop variable is unsigned so that bytes from 0x80 up give an index of 0 to 15, not a
// negative one. Byte 0x4a becomes "4a".
std::string toHex(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xf];
    }
    return out;
}

// Lower case only, as toHex writes it; "4A" is refused.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// An odd length is refused before out is touched, but a bad digit leaves out partly filled, so
// callers must drop it on false. Empty text is valid and gives an empty string.
bool fromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2) return false;
    out.clear();
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The longest int, "-2147483648", has 11 characters. errno is cleared first because strtol sets it
// on overflow but leaves it alone on success.
bool isIntText(const std::string& s) {
    if (s.empty() || s.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
}

// write may take only part of the data, so done moves on by what went out and the rest is tried
// again. A signal (EINTR) is no failure.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes a rename in dir durable.
void syncDirectory(const std::string& dir) {
    // Best effort: flush still reports success when the folder cannot be opened or synced.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The two texts load accepts for type b.
std::string boolText(bool v) { return v ? "1" : "0"; }
}  // namespace

Settings* Settings::getInstance() { return &EngineContext::current().settings(); }

Settings::Settings(const Files& files, std::string fileName, std::string formatTag)
    : m_files(files), m_fileName(std::move(fileName)), m_formatTag(std::move(formatTag)) {}

std::string Settings::getFilePath() const { return m_files.getWritablePath() + m_fileName; }

void Settings::load() {
    if (m_loaded) return;
    // Set before reading, so a missing or broken file is not tried again on each access.
    m_loaded = true;
    m_broken = false;
    m_entries.clear();

    const std::string path = getFilePath();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return;  // no file yet: a fresh install

    // Filled apart from m_entries, so a file that turns out bad halfway leaves no settings behind.
    std::map<std::string, Entry> parsed;
    bool ok = false;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::string data;
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
        const bool readError = std::ferror(f) != 0;
        std::fclose(f);

        std::vector<std::string> lines;
        size_t start = 0;
        while (start < data.size()) {
            const size_t nl = data.find('\n', start);
            if (nl == std::string::npos) break;  // every line ends with '\n'
            lines.push_back(data.substr(start, nl - start));
            start = nl + 1;
        }
        // start reaches data.size() only if the last line ended with '\n'. The smallest good file
        // has two lines, the tag and "end 0".
        ok = !readError && start == data.size() && lines.size() >= 2 && lines.front() == m_formatTag;
        for (size_t i = 1; ok && i + 1 < lines.size(); ++i) {
            const std::string& line = lines[i];
            // The search starts after the type and its space. An empty key puts the separator
            // right at position 2, which is valid.
            const size_t sep = line.find(' ', 2);
            if (line.size() < 2 || line[1] != ' ' || sep == std::string::npos) {
                ok = false;
                break;
            }
            Entry e{line[0], {}};
            std::string key;
            if (!fromHex(line.substr(2, sep - 2), key) || !fromHex(line.substr(sep + 1), e.text)) {
                ok = false;
                break;
            }
            if (e.type == 'b')
                ok = e.text == "0" || e.text == "1";
            else if (e.type == 'i')
                ok = isIntText(e.text);
            else
                ok = e.type == 's';
            if (ok) parsed[key] = std::move(e);
        }
        // Four lines mean two records, so the last must read "end 2". A key that occurs twice
        // leaves parsed smaller than that count and fails the file.
        if (ok) ok = lines.back() == "end " + std::to_string(lines.size() - 2) && parsed.size() == lines.size() - 2;
    }
    if (ok)
        m_entries = std::move(parsed);
    else
        m_broken = true;  // unreadable or not ours: read as empty, keep it for now
}

// A stored string counts as true for "true" or a leading non-zero number: "2x" is true, "yes" is
// false. The default is for absent keys only, not for text that makes no sense as a bool.
bool Settings::getBool(const std::string& key, bool defaultValue) {
    load();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    const Entry& e = it->second;
    if (e.type == 's') return e.text == "true" || std::strtol(e.text.c_str(), nullptr, 10) != 0;
    return std::strtol(e.text.c_str(), nullptr, 10) != 0;
}

// Reads the leading number whatever the stored type: the string "12ab" gives 12, and "true" gives
// 0 rather than the default.
int Settings::getInt(const std::string& key, int defaultValue) {
    load();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    return static_cast<int>(std::strtol(it->second.text.c_str(), nullptr, 10));
}

// Gives the stored text of any type, so a bool comes back as "1" or "0".
std::string Settings::getString(const std::string& key, const std::string& defaultValue) {
    load();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    return it->second.text;
}

// load must come before the change: run later, it would clear m_entries and lose the new value.
// The new entry also replaces the old type.
void Settings::setBool(const std::string& key, bool value) {
    load();
    m_entries[key] = Entry{'b', boolText(value)};
    EventLog::record("settings", {{"op", Value("set")}, {"key", Value(key)}, {"value", Value(value)}});
}

void Settings::setInt(const std::string& key, int value) {
    load();
    m_entries[key] = Entry{'i', std::to_string(value)};
    EventLog::record("settings", {{"op", Value("set")}, {"key", Value(key)}, {"value", Value(value)}});
}

void Settings::setString(const std::string& key, const std::string& value) {
    load();
    m_entries[key] = Entry{'s', value};
    EventLog::record("settings", {{"op", Value("set")}, {"key", Value(key)}, {"value", Value(value)}});
}

bool Settings::hasKey(const std::string& key) {
    load();
    return m_entries.count(key) != 0;
}

// Without load first, a flush before any access would replace the saved file with an empty one.
// False means the new content was not put in place; memory keeps it, so flush can be called again.
bool Settings::flush() {
    load();
    EventLog::record("settings", {{"op", Value("flush")}});

    std::string data = m_formatTag;
    data += '\n';
    for (const auto& item : m_entries) {
        data += item.second.type;
        data += ' ';
        data += toHex(item.first);
        data += ' ';
        data += toHex(item.second.text);
        data += '\n';
    }
    data += "end " + std::to_string(m_entries.size()) + "\n";

    const std::string dir = m_files.getWritablePath();
    const std::string path = getFilePath();
    const std::string temp = path + ".tmp";

    // The old file stays in place until the new one is complete on disk.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // fsync comes before the rename, so that after a crash the final name does not point at
    // content that never reached the disk.
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    // close stands first in the condition so that the descriptor is closed even when writing
    // failed.
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return false;
    }
    if (m_broken) {
        // Keep the unreadable file for whoever wants to look at it.
        if (::rename(path.c_str(), (path + ".broken").c_str()) != 0 && errno != ENOENT) {
            ::unlink(temp.c_str());
            return false;
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(dir);
    // Cleared only once the new file is in place. If the last rename failed after the move aside,
    // the next flush finds nothing to move, which ENOENT lets pass.
    m_broken = false;
    return true;
}

}  // namespace engine
