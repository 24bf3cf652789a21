#pragma once
#include <cstddef>
#include <memory>
#include <string>

// File operations for the folders the program writes into, which anyone
// else on the machine may have put anything into: only regular files are
// opened, a final name is never opened through a link, nothing waits on a
// FIFO, and a file that is replaced is either wholly the old one or wholly
// the new one. Plain POSIX calls, so every platform with a POSIX file
// system shares them.
namespace engine {
namespace safefiles {

enum class ReadStatus {
    Ok,
    Missing,     // nothing at the path
    NotRegular,  // a link, FIFO, socket, device or folder: left alone
    TooLarge,    // longer than the limit asked for
    Failed,      // a regular file that could not be read
};

constexpr size_t kNoLimit = static_cast<size_t>(-1);

// Whether a link at the final name is refused (files the program writes)
// or followed (the installed resources, which may be linked in).
enum class Links { Refuse, Follow };

// Reads the whole regular file at path into bytes (emptied on failure).
ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t maxBytes = kNoLimit,
                           Links links = Links::Refuse);

// The bytes of a regular file mapped read-only into memory, for as long as
// the object lives. What the system has cached is then not copied, and pages
// never looked at are never read. A file cut short while mapped faults when
// its lost end is read: map only files nobody rewrites in place, such as the
// installed resources (as FreeType maps the fonts it opens).
class MappedFile {
public:
    MappedFile(const void* bytes, size_t size) : m_bytes(bytes), m_size(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    const char* data() const { return static_cast<const char*>(m_bytes); }
    size_t size() const { return m_size; }

private:
    const void* m_bytes;
    size_t m_size;
};

// Maps the whole regular file at path; null when it is missing, empty, not
// a regular file, or cannot be mapped (then read it instead).
std::unique_ptr<MappedFile> mapRegularFile(const std::string& path, Links links = Links::Refuse);

// True when a regular file (not a link to one) is at path.
bool isRegularFile(const std::string& path);

// Replaces path with bytes: a fresh temporary file of a unique name in the
// same folder, every write, the fsync and the close checked, then renamed
// over path and the folder synced. Anything at path (even a link) is
// replaced, never written through; on failure path is as it was and no
// temporary file is left. mode is before the umask.
bool replaceFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// Removes the temporary files that replaceFile(path, ...) calls left when
// their process was killed mid-write. Only safe while every writer of path
// is kept out (by a FileLock they all take).
void removeLeftovers(const std::string& path);

// Clears what a library that opens its files through links would trip on:
// a link, FIFO, socket or device at path is removed (never what a link
// points at). True when path is now free or a regular file; false for a
// folder, which stays.
bool clearNonRegular(const std::string& path);

// Makes a new file at path holding bytes; fails when anything is there
// already. A file that could not be written whole is removed again.
bool createFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// Appends bytes to the regular file at path, made when missing. All or
// nothing: a write cut short (a full disk) is cut back off the file.
bool appendToFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);

}  // namespace safefiles
}  // namespace engine
