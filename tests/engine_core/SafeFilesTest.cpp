/*
 * Checks the file helpers and the file lock against things that can go wrong on a real disk: a
 * FIFO, link, folder or socket where a file should be, a write that stops half way, and a lock
 * already taken. The fixture gives each test a folder of its own, with a file outside.txt that
 * planted links point at. Tests plant an odd thing, call the helper, then look at its answer, the
 * time it took and what is left in the folder. A helper that followed a link would show up as a
 * change to outside.txt.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/FileLock.h"
#include "engine/files/SafeFiles.h"

using namespace engine;
namespace fs = std::filesystem;
using safefiles::ReadStatus;

namespace {

// Follows links, and gives an empty string for a file it can't open, so a match on "" would not
// prove that the file exists.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the bytes are in the file when this
// returns. Existing content is cut off first.
void writeAll(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

// Sorted because directory_iterator promises no order and the tests compare whole lists.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Kinds of things that can sit where a file is expected.
enum class Kind { Fifo, LinkToFile, DanglingLink, Folder, Socket };
// Kept by hand: a new Kind is tested only once it is added here, and it needs a case in nameOf and
// plant too.
const Kind kOddKinds[] = {Kind::Fifo, Kind::LinkToFile, Kind::DanglingLink, Kind::Folder, Kind::Socket};

const char* nameOf(Kind k) {
    switch (k) {
        case Kind::Fifo: return "FIFO";
        case Kind::LinkToFile: return "link to a file";
        case Kind::DanglingLink: return "dangling link";
        case Kind::Folder: return "folder";
        case Kind::Socket: return "socket";
    }
    return "?";
}

// Owns the test folder and the sockets planted in it. The folder is made afresh before each test
// and removed after it, with the sockets closed first.
class SafeFilesTest : public ::testing::Test {
protected:
    fs::path dir;
    fs::path outside;  // what a planted link points at

    void SetUp() override {
        // Process id and test name together keep test runs going on at the same time out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("solochain-safefiles-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        outside = dir / "outside.txt";
        writeAll(outside, "outside bytes");
    }
    void TearDown() override {
        for (int fd : m_sockets) ::close(fd);
        fs::remove_all(dir);
    }

    // Puts a thing of kind k at path (inside the test folder).
    void plant(Kind k, const fs::path& path) {
        switch (k) {
            // A failed ASSERT in here returns from plant alone; the calling test records the
            // failure and goes on.
            case Kind::Fifo: ASSERT_EQ(0, ::mkfifo(path.c_str(), 0644)); break;
            case Kind::LinkToFile: fs::create_symlink(outside, path); break;
            case Kind::DanglingLink: fs::create_symlink(dir / "nowhere" / "file", path); break;
            // The inner folder lets a test see that a refused replace left the contents in place.
            case Kind::Folder: fs::create_directories(path / "inside"); break;
            case Kind::Socket: {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un a{};
                a.sun_family = AF_UNIX;
                // sun_path is a small fixed array. Strictly less leaves room for the terminating
                // zero that strcpy writes.
                ASSERT_LT(path.string().size(), sizeof a.sun_path);
                std::strcpy(a.sun_path, path.c_str());
                // Binding is what creates the socket's entry in the folder. The descriptor stays
                // open until TearDown, so a live listener sits behind the name.
                ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
                ::listen(fd, 1);
                m_sockets.push_back(fd);
                break;
            }
        }
    }

    void expectOutsideUntouched(const char* what) {
        EXPECT_EQ("outside bytes", readAll(outside)) << what;
        EXPECT_FALSE(fs::exists(dir / "nowhere")) << what << ": a dangling link was followed";
    }

private:
    std::vector<int> m_sockets;
};

// Writes past this many bytes fail as on a full disk (EFBIG instead of
// ENOSPC, the same path through the code).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // The default action of SIGXFSZ ends the process. With the signal ignored, the write
        // returns an error that the code under test can handle.
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. An unprivileged process could not raise the hard limit
        // again, and the destructor has to restore the old values.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the handler, so there is no moment when a write could hit the low
    // limit with the signal active.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
};

}  // namespace

TEST_F(SafeFilesTest, ReadsOnlyRegularFilesAndNeverWaits) {
    std::string bytes;
    // The explicit length 3 keeps the zero byte and the b; built from the bare literal, the string
    // would end after the a.
    writeAll(dir / "plain", std::string("a\0b", 3));
    EXPECT_EQ(ReadStatus::Ok, safefiles::readRegularFile((dir / "plain").string(), bytes));
    EXPECT_EQ(std::string("a\0b", 3), bytes);
    EXPECT_EQ(ReadStatus::Missing, safefiles::readRegularFile((dir / "none").string(), bytes));
    // The file has 3 bytes and the limit is 2. The buffer comes back empty, not holding the first
    // two bytes.
    EXPECT_EQ(ReadStatus::TooLarge, safefiles::readRegularFile((dir / "plain").string(), bytes, 2));
    EXPECT_TRUE(bytes.empty());

    // Mapped, the same bytes; nothing to map in a missing or empty file.
    const auto mapped = safefiles::mapRegularFile((dir / "plain").string());
    ASSERT_NE(nullptr, mapped);
    EXPECT_EQ(std::string("a\0b", 3), std::string(mapped->data(), mapped->size()));
    EXPECT_EQ(nullptr, safefiles::mapRegularFile((dir / "none").string()));
    writeAll(dir / "empty", "");
    // A mapping of length zero is an error in mmap, so callers get null for an empty file just as
    // for a missing one.
    EXPECT_EQ(nullptr, safefiles::mapRegularFile((dir / "empty").string()));

    for (Kind k : kOddKinds) {
        const fs::path at = dir / "odd";
        // Needed at the start of each round, since the unlink at the end can't remove a folder.
        fs::remove_all(at);
        plant(k, at);
        // Filled beforehand so that the check for empty below proves the read cleared it.
        bytes = "stale";
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadStatus::NotRegular, safefiles::readRegularFile(at.string(), bytes)) << nameOf(k);
        EXPECT_EQ(nullptr, safefiles::mapRegularFile(at.string())) << nameOf(k);
        // A plain open of a FIFO for reading waits until a writer comes, and none does here. The
        // one second covers the read and the mapping together.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << nameOf(k);
        EXPECT_TRUE(bytes.empty()) << nameOf(k);
        EXPECT_FALSE(safefiles::isRegularFile(at.string())) << nameOf(k);
        // Resources may be linked in: a link to a file is followed when asked.
        const auto followed = safefiles::mapRegularFile(at.string(), safefiles::Links::Follow);
        // Following helps only where a regular file is at the end: the dangling link, FIFO, folder
        // and socket still give null.
        EXPECT_EQ(k == Kind::LinkToFile, followed != nullptr) << nameOf(k);
        if (followed) {
            EXPECT_EQ("outside bytes", std::string(followed->data(), followed->size()));
        }
        ::unlink(at.c_str());
    }
}

// Whatever sits at the name is replaced by a regular file, never written
// through; a folder there is the one thing rename cannot replace.
TEST_F(SafeFilesTest, ReplaceTakesThePlaceOfAnythingButAFolder) {
    for (Kind k : kOddKinds) {
        const fs::path at = dir / "target";
        fs::remove_all(at);
        plant(k, at);
        const bool replaced = safefiles::replaceFile(at.string(), "new");
        if (k == Kind::Folder) {
            EXPECT_FALSE(replaced);
            EXPECT_TRUE(fs::is_directory(at / "inside"));
        } else {
            EXPECT_TRUE(replaced) << nameOf(k);
            EXPECT_EQ("new", readAll(at)) << nameOf(k);
            // Needed beside the content check, because readAll would also find "new" through a
            // link that was left in place.
            EXPECT_TRUE(safefiles::isRegularFile(at.string())) << nameOf(k);
        }
        expectOutsideUntouched(nameOf(k));
        // The exact list also shows that no temporary file stays behind, whether the replace
        // worked or was refused.
        EXPECT_EQ((std::vector<std::string>{"folder", "outside.txt", "target"}), namesIn(dir)) << nameOf(k);
    }
}

// A write that fails part way (the disk fills) leaves the old file as it
// was and no temporary file; a new file is not left half-written; an
// append is cut back to where it started.
TEST_F(SafeFilesTest, FailedWritesLeaveNothingHalfDone) {
    const fs::path file = dir / "file";
    const fs::path log = dir / "log";
    writeAll(file, "old");
    writeAll(log, "line 1\n");
    const std::string big(64 * 1024, 'x');
    {
        // 64 KiB is written against a limit of 16 KiB, so writing can begin and then fail part
        // way. The limit holds for the whole process, hence the narrow block.
        FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(safefiles::replaceFile(file.string(), big));
        EXPECT_FALSE(safefiles::createFile((dir / "new").string(), big));
        EXPECT_FALSE(safefiles::appendToFile(log.string(), big));
        EXPECT_FALSE(safefiles::appendToFile((dir / "new log").string(), big));  // made for it, removed again
        // Still under the limit: the failed append must have been cut back to 7 bytes, and 7 more
        // make 14. Had it stayed at the limit, this would fail.
        EXPECT_TRUE(safefiles::appendToFile(log.string(), "line 2\n"));
    }
    EXPECT_EQ("old", readAll(file));
    EXPECT_EQ("line 1\nline 2\n", readAll(log));
    EXPECT_EQ((std::vector<std::string>{"file", "folder", "log", "outside.txt"}), namesIn(dir));
}

TEST_F(SafeFilesTest, CreateAndAppendRefuseWhatIsAlreadyThere) {
    for (Kind k : kOddKinds) {
        const fs::path at = dir / "target";
        fs::remove_all(at);
        plant(k, at);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(safefiles::createFile(at.string(), "new")) << nameOf(k);
        // Opening a FIFO for writing normally waits for a reader, so this call has to refuse
        // without blocking, which the time check below confirms.
        EXPECT_FALSE(safefiles::appendToFile(at.string(), "more")) << nameOf(k);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << nameOf(k);
        expectOutsideUntouched(nameOf(k));
        ::unlink(at.c_str());
    }
    writeAll(dir / "taken", "mine");
    // A regular file is refused by createFile as well, whereas appendToFile accepts one and
    // extends it, as "new" plus "er" shows.
    EXPECT_FALSE(safefiles::createFile((dir / "taken").string(), "new"));
    EXPECT_EQ("mine", readAll(dir / "taken"));
    EXPECT_TRUE(safefiles::createFile((dir / "fresh").string(), "new"));
    EXPECT_TRUE(safefiles::appendToFile((dir / "fresh").string(), "er"));
    EXPECT_EQ("newer", readAll(dir / "fresh"));
}

// A FIFO with a reader opens for writing without blocking: the type check
// after the open must still refuse it.
TEST_F(SafeFilesTest, AppendRefusesAFifoThatHasAReader) {
    const fs::path at = dir / "fifo";
    plant(Kind::Fifo, at);
    // With O_NONBLOCK the read end opens at once though no writer exists; without it the test
    // would hang here.
    const int reader = ::open(at.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_FALSE(safefiles::appendToFile(at.string(), "data"));
    char c;
    // Zero means end of file and -1 an error; a positive count would mean that a byte got into the
    // FIFO.
    EXPECT_LE(::read(reader, &c, 1), 0);
    ::close(reader);
}

TEST_F(SafeFilesTest, LocksExcludeEachOtherWithABoundedWait) {
    using std::chrono::milliseconds;
    const std::string path = (dir / "lock").string();
    {
        FileLock first(path, FileLock::Mode::Exclusive, milliseconds(100));
        ASSERT_TRUE(first.held());
        const auto started = std::chrono::steady_clock::now();
        // Both locks are taken in one process, so the lock must exclude by holder and not by
        // process, and an exclusive holder shuts out shared ones too.
        FileLock second(path, FileLock::Mode::Shared, milliseconds(150));
        EXPECT_FALSE(second.held());
        const auto waited = std::chrono::steady_clock::now() - started;
        // The second lock must use up its 150 ms before giving up, yet stay well under a second,
        // with room for a busy machine.
        EXPECT_GE(waited, milliseconds(150));
        EXPECT_LT(waited, milliseconds(1000));
    }
    // The block above has ended and released its lock. With no wait allowed, each shared lock must
    // succeed on its first try, beside the other.
    FileLock a(path, FileLock::Mode::Shared, milliseconds(0));
    FileLock b(path, FileLock::Mode::Shared, milliseconds(0));
    EXPECT_TRUE(a.held());
    EXPECT_TRUE(b.held());

    // An unusable lock file: not held, at once, and nothing outside touched.
    for (Kind k : kOddKinds) {
        const fs::path at = dir / "odd.lock";
        fs::remove_all(at);
        plant(k, at);
        const auto started = std::chrono::steady_clock::now();
        // The allowed wait of 2000 ms is twice the bound checked below, so a lock that kept
        // retrying on an unusable file would fail the test.
        FileLock lock(at.string(), FileLock::Mode::Exclusive, milliseconds(2000));
        EXPECT_FALSE(lock.held()) << nameOf(k);
        EXPECT_LT(std::chrono::steady_clock::now() - started, milliseconds(1000)) << nameOf(k);
        expectOutsideUntouched(nameOf(k));
        ::unlink(at.c_str());
    }
}
