// The data folder on a full disk (a small tmpfs filled up), with nothing
// or a little space left: the game plays on, its words found in the
// shipped dictionary; sharing says it failed unless the picture and its
// message were saved whole; and no empty or half-written file is left.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include "Reliability.h"

using namespace reliability;

namespace {

const char* const kSaved = "Saved for sharing:";
const char* const kNotSaved = "The picture could not be saved";

// A tmpfs mounted at a fresh folder for the test's lifetime.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const std::string& size) : m_at(at) {
        fs::create_directories(at);
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
        if (!m_mounted) m_error = std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_at.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }

    // Fills the disk to the last byte, then frees `leave` bytes again.
    void fillLeaving(size_t leave) const {
        const fs::path filler = m_at / "filler";
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const std::string block(1 << 16, 'f');
        off_t size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) break;
            size += n;
        }
        if (::ftruncate(fd, size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0) != 0) {
            ADD_FAILURE() << "cannot free space on the test disk";
        }
        ::close(fd);
    }

private:
    fs::path m_at;
    bool m_mounted = false;
    std::string m_error;
};

std::string shareScript() {
    return toFirstGame() + attempt("type しりとり") + "expect-text 1\n" +
           "tap-image btn_game_finish.png\n"
           "wait 2\n"
           "tap-image btn_twitter.png\n"
           "wait 0.3\n"
           "dump after-share.json\n"
           "tap-text Back to title\n"
           "wait 4\n";
}

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

}  // namespace

TEST(FullDisk, SharingSaysWhetherItWasSavedAndLeavesNoEmptyFile) {
    TempDir dir("full");
    const fs::path data = dir / "data";
    SmallDisk disk(data, "2m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.error() << "): needs root and the right to mount";

    // Free bytes left: none; from less than the picture and the game's other
    // files to enough for those but not for the shared copy (4 KiB steps);
    // room to spare.
    std::vector<size_t> leaves = {0};
    for (size_t k = 24; k <= 56; k += 4) leaves.push_back(k << 10);
    leaves.push_back(1 << 20);
    int saved = 0, refused = 0, captureFailed = 0;
    for (size_t leave : leaves) {
        SCOPED_TRACE(std::to_string(leave) + " bytes free");
        for (const auto& e : fs::directory_iterator(data)) fs::remove_all(e.path());
        disk.fillLeaving(leave);
        const auto fillerSize = fs::file_size(data / "filler");

        Game game;
        game.dataDir = data;
        game.outDir = dir / ("out-" + std::to_string(leave));
        game.size = "160x284";
        game.limit = std::chrono::seconds(40);
        const Outcome o = game.play(shareScript());
        ASSERT_FALSE(o.timedOut) << "the game hung";
        EXPECT_EQ(0, o.status) << o.errors;  // the word was found though no copy could be made

        const std::string notice = readFile(game.outDir / "after-share.json");
        const bool captured = o.hasEvent("\"type\":\"capture\",\"ok\":true");
        const bool saysSaved = notice.find(kSaved) != std::string::npos;
        const bool saysNotSaved = notice.find(kNotSaved) != std::string::npos;
        const std::vector<fs::path> shared = filesIn(data / "share");
        if (!captured) {
            ++captureFailed;  // the capture failing ends the share silently
            EXPECT_FALSE(saysSaved);
            EXPECT_TRUE(shared.empty());
        } else if (saysSaved) {
            ++saved;
            ASSERT_EQ(2u, shared.size());
            for (const fs::path& f : shared) {
                EXPECT_GT(fs::file_size(f), 0u) << f;
                if (f.extension() == ".jpg") {
                    EXPECT_TRUE(readFile(f) == readFile(data / "solochain2_score.jpg"));
                }
            }
        } else {
            ++refused;
            EXPECT_TRUE(saysNotSaved) << "sharing neither saved nor said it failed";
            EXPECT_TRUE(shared.empty());
        }
        // Nothing empty or half-written is left: lock files are empty by
        // design; no temporary file survives.
        for (const fs::path& f : filesIn(data)) {
            const std::string name = f.filename().string();
            if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) continue;
            EXPECT_GT(fs::file_size(f), 0u) << f << " left empty";
            EXPECT_EQ(std::string::npos, name.find(".tmp")) << f << " left behind";
        }
        EXPECT_EQ(fillerSize, fs::file_size(data / "filler"));
    }
    std::printf("of %zu runs: %d shared, %d said the picture could not be saved, %d could not capture\n",
                leaves.size(), saved, refused, captureFailed);
    // The range meets all three outcomes.
    EXPECT_GE(saved, 1);
    EXPECT_GE(refused, 1);
    EXPECT_GE(captureFailed, 1);
}
