#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "dictionary/SqlHelper.h"
#include "dictionary/WordController.h"
#include "engine/files/Files.h"

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::pair<std::string, std::string>>;

// A small dictionary file: its word rows and, unless versionRows is null,
// a db_version table holding those rows.
void makeDictionary(const fs::path& file, const Rows& words, const std::vector<int>* versionRows) {
    fs::remove(file);
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file.string().c_str(), &db));
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db, "create table word (name text, furigana text);"
                                          "create index word_name on word(name);",
                                      nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into word values (?, ?)", -1, &insert, nullptr);
    for (const auto& row : words) {
        sqlite3_bind_text(insert, 1, row.first.c_str(), -1, SQLITE_TRANSIENT);
        if (row.second == "<null>")
            sqlite3_bind_null(insert, 2);
        else
            sqlite3_bind_text(insert, 2, row.second.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (versionRows) {
        sqlite3_exec(db, "create table db_version (version integer);", nullptr, nullptr, nullptr);
        for (int v : *versionRows)
            sqlite3_exec(db, ("insert into db_version values (" + std::to_string(v) + ")").c_str(), nullptr,
                         nullptr, nullptr);
    }
    sqlite3_close(db);
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lookup(const std::string& word) {
    std::vector<std::string> out;
    for (const auto& v : WordController::getWordFurigana(word)) out.push_back(v.asString());
    return out;
}

using Readings = std::vector<std::string>;

// The asset lives in <root>/DB, the working copy in a writable folder that
// outlives each run (an engine context of its own).
class Dictionary : public ::testing::Test {
protected:
    void SetUp() override {
        m_keep = fs::temp_directory_path() /
                 ("solochain-dictionary-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_keep);
        m_root = m_keep / "res";
        fs::create_directories(m_root / "DB");
        fs::create_directories(m_keep / "data");
        newRun();
        const std::vector<int> one{1};
        makeDictionary(asset(),
                       {{"猫", "ねこ"}, {"ねこ", "ねこ"}, {"生物", "せいぶつ"}, {"生物", "なまもの"},
                        {"rock'n'roll", "ろっくんろーる"}, {"無", "<null>"}},
                       &one);
    }
    void TearDown() override {
        m_engine.reset();
        fs::remove_all(m_keep);
    }
    // The program started again: the working copy is checked anew on the first lookup.
    void newRun() {
        m_engine.reset();
        m_engine = std::make_unique<testsupport::HeadlessEngine>();
        engine::Files::getInstance()->setResourceRoot(m_root.string());
        engine::Files::getInstance()->setSearchFolders({"DB"});
        engine::Files::getInstance()->setWritableFolder((m_keep / "data").string());
    }

    fs::path asset() const { return m_root / "DB/dictionary_master.db"; }
    fs::path workingCopy() const { return fs::path(engine::Files::getInstance()->getWritableFolder()) / "dictionary_master.db"; }
    // A working copy that only knows the word 古い.
    void makeOldCopy(const std::vector<int>* versionRows) { makeDictionary(workingCopy(), {{"古い", "ふるい"}}, versionRows); }

    std::unique_ptr<testsupport::HeadlessEngine> m_engine;
    fs::path m_keep, m_root;
};

// A temporary copy left by a game killed while copying goes with the copy.
TEST_F(Dictionary, FirstRunCopiesTheAssetThenLooksUp) {
    ASSERT_FALSE(fs::exists(workingCopy()));
    const fs::path leftover = workingCopy().string() + ".tmp-123-0-4-0";
    std::ofstream(leftover, std::ios::binary) << "cut short";
    EXPECT_EQ((Readings{"ねこ"}), lookup("猫"));
    EXPECT_EQ(bytesOf(asset()), bytesOf(workingCopy()));
    EXPECT_EQ(workingCopy().string(), SqlHelper::getInstance()->getDBPath());
    for (const auto& entry : fs::directory_iterator(workingCopy().parent_path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

TEST_F(Dictionary, MatchesTheWordExactly) {
    struct Case {
        const char* word;
        Readings readings;
    } cases[] = {
        {"生物", {"せいぶつ", "なまもの"}},  // both readings, in row order
        {"ねこ", {"ねこ"}},
        {"ネコ", {}},      // katakana does not find hiragana or kanji rows
        {" 猫", {}},       // surrounding blanks are part of the word
        {"猫 ", {}},
        {"犬", {}},
        {"rock'n'roll", {"ろっくんろーる"}},  // an apostrophe is just a character
        {"' or '1'='1", {}},
        {"無", {""}},     // a NULL reading comes back empty
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.readings, lookup(c.word)) << "word '" << c.word << "'";
}

TEST_F(Dictionary, WorkingCopyReplacedOnlyWhenOutdated) {
    const std::vector<int> v0{0}, v1{1}, v2{2}, none{}, lastWins{5, 0}, negative{-3};
    struct Case {
        const char* what;
        const std::vector<int>* versionRows;
        bool replaced;
    } cases[] = {
        {"version 1", &v1, false},   {"version 2", &v2, false},  {"version 0", &v0, true},
        {"empty table", &none, true}, {"no table", nullptr, true}, {"last row 0", &lastWins, true},
        {"negative", &negative, true},
    };
    for (const auto& c : cases) {
        newRun();
        makeOldCopy(c.versionRows);
        EXPECT_EQ(c.replaced ? Readings{} : Readings{"ふるい"}, lookup("古い")) << c.what;
        EXPECT_EQ(c.replaced ? Readings{"ねこ"} : Readings{}, lookup("猫")) << c.what;
    }
}

TEST_F(Dictionary, BrokenWorkingCopyIsReplaced) {
    std::ofstream(workingCopy(), std::ios::binary) << "this is not a database, just some bytes";
    EXPECT_EQ((Readings{"ねこ"}), lookup("猫"));
    EXPECT_EQ(bytesOf(asset()), bytesOf(workingCopy()));
}

// A lookup that finds no usable working copy makes a fresh one and asks
// it; where none can be made, the shipped file answers.
TEST_F(Dictionary, LostOrUnusableWorkingCopyStillAnswers) {
    EXPECT_EQ((Readings{"ねこ"}), lookup("猫"));
    fs::remove(workingCopy());
    EXPECT_EQ((Readings{"ねこ"}), lookup("猫"));
    EXPECT_EQ(bytesOf(asset()), bytesOf(workingCopy()));

    fs::remove(workingCopy());
    fs::create_directories(workingCopy() / "inside");
    EXPECT_EQ((Readings{"ねこ"}), lookup("猫"));
    EXPECT_TRUE(fs::is_directory(workingCopy() / "inside"));
}

// A link at the working copy's name is never read or written through: it
// is replaced by a copy of its own.
TEST_F(Dictionary, LinkedWorkingCopyIsReplacedNotFollowed) {
    const fs::path elsewhere = m_engine->dataDir() / "elsewhere.db";
    makeDictionary(elsewhere, {{"古い", "ふるい"}}, nullptr);
    const std::string before = bytesOf(elsewhere);
    fs::create_symlink(elsewhere, workingCopy());
    EXPECT_EQ((Readings{"ねこ"}), lookup("猫"));
    EXPECT_FALSE(fs::is_symlink(workingCopy()));
    EXPECT_EQ(before, bytesOf(elsewhere));
}

TEST_F(Dictionary, UnreadableAssetNeverHarmsTheWorkingCopy) {
    fs::remove(asset());
    // No asset and no copy: nothing is found, and nothing is left behind.
    EXPECT_EQ(Readings{}, lookup("猫"));
    EXPECT_FALSE(fs::exists(workingCopy()));

    // An outdated copy stays as it is rather than being cut to nothing.
    newRun();
    const std::vector<int> v0{0};
    makeOldCopy(&v0);
    const std::string before = bytesOf(workingCopy());
    EXPECT_EQ((Readings{"ふるい"}), lookup("古い"));
    SqlHelper::getInstance()->createDB();
    EXPECT_EQ(before, bytesOf(workingCopy()));

    // An empty asset counts as unreadable too.
    std::ofstream(asset(), std::ios::binary).flush();
    SqlHelper::getInstance()->createDB();
    EXPECT_EQ(before, bytesOf(workingCopy()));
}

TEST_F(Dictionary, CreateDBAlwaysCopies) {
    const std::vector<int> v1{1};
    makeOldCopy(&v1);
    EXPECT_EQ((Readings{"ふるい"}), lookup("古い"));
    SqlHelper::getInstance()->createDB();
    EXPECT_EQ(bytesOf(asset()), bytesOf(workingCopy()));
}

}  // namespace
