#include "engine/files/Settings.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/files/FileLock.h"
#include "engine/files/Files.h"
#include "engine/files/SafeFiles.h"

namespace engine {

// File format, one record a line:
//   <format tag>
//   <type> <key in hex> <value in hex>      type b, i or s
//   end <number of records>
// Hex keeps every byte (NUL, line ends, invalid UTF-8) intact; the end line
// tells a complete file from a cut one.

namespace {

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

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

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

bool isIntText(const std::string& s) {
    if (s.empty() || s.size() > 12) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX;
}

// A settings file is a few hundred bytes; anything this large is not ours.
constexpr size_t kMaxFileBytes = 16u << 20;
// A holder of the lock that never lets go (a stopped process) costs this
// much once per flush, not a hang. A flush holds it for an fsync, which on a
// busy disk can take well over a second: a wait that ran out would write
// without the merge and could lose the holder's change.
constexpr std::chrono::milliseconds kLockWait{5000};

// Whether text is a value of the type: what the file's reader accepts.
bool validText(char type, const std::string& text) {
    if (type == 'b') return text == "0" || text == "1";
    if (type == 'i') return isIntText(text);
    return type == 's';
}

std::string boolText(bool v) { return v ? "1" : "0"; }

// Renames what is at path to path + ".broken", or, where that name holds
// what a rename cannot replace (a folder), to the first free
// ".broken-<n>". True when nothing is left at path.
bool moveAside(const std::string& path) {
    const std::string aside = path + ".broken";
    if (::rename(path.c_str(), aside.c_str()) == 0 || errno == ENOENT) return true;
    for (int n = 2; n < 100; ++n) {
        const std::string other = aside + "-" + std::to_string(n);
        struct stat st;
        if (::lstat(other.c_str(), &st) == 0) continue;  // an earlier one, kept
        if (::rename(path.c_str(), other.c_str()) == 0 || errno == ENOENT) return true;
    }
    return false;
}
}  // namespace

Settings* Settings::getInstance() { return &EngineContext::current().settings(); }

Settings::Settings(const Files& files, std::string fileName, std::string formatTag)
    : m_files(files), m_fileName(std::move(fileName)), m_formatTag(std::move(formatTag)) {}

std::string Settings::getFilePath() const { return m_files.getWritableFolder() + m_fileName; }

Settings::FileState Settings::readFile(Entries& parsed) const {
    parsed.clear();
    std::string data;
    switch (safefiles::readRegularFile(getFilePath(), data, kMaxFileBytes)) {
        case safefiles::ReadStatus::Ok: break;
        case safefiles::ReadStatus::Missing: return FileState::Missing;  // a fresh install
        default: return FileState::Broken;
    }

    std::vector<std::string> lines;
    size_t start = 0;
    while (start < data.size()) {
        const size_t nl = data.find('\n', start);
        if (nl == std::string::npos) break;  // every line ends with '\n'
        lines.push_back(data.substr(start, nl - start));
        start = nl + 1;
    }
    bool ok = start == data.size() && lines.size() >= 2 && lines.front() == m_formatTag;
    for (size_t i = 1; ok && i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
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
        ok = validText(e.type, e.text);
        if (ok) parsed[key] = std::move(e);
    }
    if (ok) ok = lines.back() == "end " + std::to_string(lines.size() - 2) && parsed.size() == lines.size() - 2;
    if (!ok) parsed.clear();
    return ok ? FileState::Read : FileState::Broken;
}

void Settings::load() {
    if (m_loaded) return;
    m_loaded = true;
    // Unreadable or not ours: read as empty, kept for now.
    m_broken = readFile(m_entries) == FileState::Broken;
    m_base = m_entries;
}

void Settings::mergeFromFile(const Entries& theirs) {
    std::map<std::string, bool> keys;
    for (const Entries* side : std::initializer_list<const Entries*>{&m_entries, &m_base, &theirs})
        for (const auto& item : *side) keys[item.first] = true;
    auto find = [](const Entries& in, const std::string& key) -> const Entry* {
        auto it = in.find(key);
        return it == in.end() ? nullptr : &it->second;
    };
    auto same = [](const Entry* a, const Entry* b) { return a == b || (a && b && *a == *b); };

    Entries merged;
    for (const auto& item : keys) {
        const std::string& key = item.first;
        const Entry* mine = find(m_entries, key);
        const Entry* base = find(m_base, key);
        const Entry* other = find(theirs, key);
        const bool mineChanged = !same(mine, base);
        // A key with a rule always goes through it once this process changed
        // it: its change may rest on a value read before the other's flush.
        auto rule = m_rules.find(key);
        if (mineChanged && mine && rule != m_rules.end()) {
            Entry ruled{mine->type, rule->second(base ? base->text : "", mine->text, other ? other->text : "")};
            // A rule's answer that the type cannot hold would break the file.
            merged[key] = validText(ruled.type, ruled.text) ? ruled : *mine;
            continue;
        }
        const Entry* kept = mineChanged ? mine : other;  // without a rule the later change wins
        if (kept) merged[key] = *kept;
    }
    m_entries = std::move(merged);
    m_base = theirs;
}

Settings::FileState Settings::takeInFile() {
    Entries theirs;
    const FileState state = readFile(theirs);
    // A missing or broken file says nothing of what others wrote: memory
    // stands as it is.
    if (state == FileState::Read) mergeFromFile(theirs);
    // What is there now decides: a file another process has written good
    // since this one found it broken is not moved aside.
    m_broken = state == FileState::Broken;
    return state;
}

void Settings::refresh() {
    load();
    FileLock lock(getFilePath() + ".lock", FileLock::Mode::Shared, kLockWait);
    takeInFile();
}

void Settings::setMergeRule(const std::string& key, MergeRule rule) { m_rules[key] = std::move(rule); }

bool Settings::getBool(const std::string& key, bool defaultValue) {
    load();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    const Entry& e = it->second;
    if (e.type == 's') return e.text == "true" || std::strtol(e.text.c_str(), nullptr, 10) != 0;
    return std::strtol(e.text.c_str(), nullptr, 10) != 0;
}

int Settings::getInt(const std::string& key, int defaultValue) {
    load();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    return static_cast<int>(std::strtol(it->second.text.c_str(), nullptr, 10));
}

std::string Settings::getString(const std::string& key, const std::string& defaultValue) {
    load();
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return defaultValue;
    return it->second.text;
}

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

bool Settings::flush() {
    load();
    EventLog::record("settings", {{"op", Value("flush")}});

    const std::string path = getFilePath();
    FileLock lock(path + ".lock", FileLock::Mode::Exclusive, kLockWait);
    takeInFile();
    // Left by a writer killed mid-flush; no one else writes while we hold the lock.
    if (lock.held()) safefiles::removeLeftovers(path);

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

    // Keep the unreadable file (or whatever sits there) for whoever wants to
    // look at it; a link is moved, not followed.
    if (m_broken && !moveAside(path)) return false;
    // The old file stays in place until the new one is complete on disk.
    if (!safefiles::replaceFile(path, data)) return false;
    m_broken = false;
    m_base = m_entries;
    return true;
}

}  // namespace engine
