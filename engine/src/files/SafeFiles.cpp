#include "engine/files/SafeFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace engine {
namespace safefiles {
namespace {

// Never blocks on a FIFO or a device; never follows a final link.
constexpr int kOpenFlags = O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // The close of a written file reports late write errors (NFS, quotas).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Writes every byte; done counts those that went out, also when it stops short.
bool writeAll(int fd, const std::string& bytes, size_t& done) {
    done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    return writeAll(fd, bytes, done);
}

bool isRegular(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes a rename in the folder durable.
void syncFolder(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

const char* const kTemporaryMark = ".tmp-";

// A name no other writer (this process's threads, another process) picks:
// the process id, a counter and the clock; O_EXCL settles the rest.
std::string uniqueSuffix(int attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return kTemporaryMark + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ull) + "-" + std::to_string(attempt);
}

}  // namespace

ReadStatus readRegularFile(const std::string& path, std::string& bytes, size_t maxBytes, Links links) {
    bytes.clear();
    const int flags = links == Links::Refuse ? kOpenFlags : kOpenFlags & ~O_NOFOLLOW;
    Descriptor fd(::open(path.c_str(), O_RDONLY | flags));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        // ELOOP: a link; ENXIO: a socket; EWOULDBLOCK: a leased file.
        if (errno == ELOOP || errno == ENXIO || errno == EWOULDBLOCK) return ReadStatus::NotRegular;
        return ReadStatus::Failed;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) return ReadStatus::Failed;
    if (!S_ISREG(st.st_mode)) return ReadStatus::NotRegular;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return ReadStatus::TooLarge;
    // O_NONBLOCK stays: reads of a regular file never block, whatever it says.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            return ReadStatus::Failed;
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {  // grew while being read
            bytes.clear();
            return ReadStatus::TooLarge;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return ReadStatus::Ok;
}

MappedFile::~MappedFile() { ::munmap(const_cast<void*>(m_bytes), m_size); }

std::unique_ptr<MappedFile> mapRegularFile(const std::string& path, Links links) {
    const int flags = links == Links::Refuse ? kOpenFlags : kOpenFlags & ~O_NOFOLLOW;
    Descriptor fd(::open(path.c_str(), O_RDONLY | flags));
    if (fd.get() < 0) return nullptr;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
    const auto size = static_cast<size_t>(st.st_size);
    // The mapping stays when the descriptor is closed.
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (bytes == MAP_FAILED) return nullptr;
    return std::make_unique<MappedFile>(bytes, size);
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool replaceFile(const std::string& path, const std::string& bytes, unsigned mode) {
    std::string temporary;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = path + uniqueSuffix(attempt);
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, static_cast<mode_t>(mode));
        if (raw < 0 && errno != EEXIST) return false;
    }
    if (raw < 0) return false;
    Descriptor fd(raw);
    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const bool closed = fd.close();
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(path);
    return true;
}

bool clearNonRegular(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode)) return true;
    if (S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

void removeLeftovers(const std::string& path) {
    const std::string folder = folderOf(path);
    const size_t slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kTemporaryMark;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = folder + "/" + name;
        if (isRegularFile(full)) ::unlink(full.c_str());
    }
    ::closedir(listing);
}

bool createFile(const std::string& path, const std::string& bytes, unsigned mode) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, static_cast<mode_t>(mode)));
    if (fd.get() < 0) return false;
    const bool written = writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    const bool closed = fd.close();
    if (written && closed) {
        syncFolder(path);
        return true;
    }
    ::unlink(path.c_str());
    return false;
}

bool appendToFile(const std::string& path, const std::string& bytes, unsigned mode) {
    // A FIFO without a reader fails to open (ENXIO); one with a reader is
    // refused by the check after it.
    bool created = false;
    int raw = ::open(path.c_str(), O_WRONLY | O_APPEND | kOpenFlags);
    if (raw < 0 && errno == ENOENT) {
        raw = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | kOpenFlags, static_cast<mode_t>(mode));
        created = raw >= 0;
    }
    Descriptor fd(raw);
    if (fd.get() < 0 || !isRegular(fd.get())) return false;
    size_t done = 0;
    const bool written = writeAll(fd.get(), bytes, done);
    if (!written) {
        // Cut back the part this write left, unless someone appended after it.
        struct stat after;
        const off_t end = ::lseek(fd.get(), 0, SEEK_CUR);
        if (done > 0 && ::fstat(fd.get(), &after) == 0 && end == after.st_size) {
            if (::ftruncate(fd.get(), end - static_cast<off_t>(done)) != 0) {
                // The line stays cut short; nothing better can be done.
            }
        }
    }
    struct stat now;
    const bool leftEmpty = ::fstat(fd.get(), &now) == 0 && now.st_size == 0;
    const bool closed = fd.close();
    if (written && closed) return true;
    // A file made for this line and left empty goes again.
    if (created && leftEmpty) ::unlink(path.c_str());
    return false;
}

}  // namespace safefiles
}  // namespace engine
