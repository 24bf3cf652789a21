// The word dictionary as the build makes it, and the builder run on a small
// fixture of word lists (EUC-JP, like the real ones) in wordlists/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Handed to posix_spawn so that the builder runs with the environment of the test program.
extern char** environ;

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

const std::string kBuilder = std::string(SOLOCHAIN_BINARY_DIR) + "/tools/dictionary/solochain-dictionary-builder";

// Owns one read-only connection for as long as the object lives. A failed open leaves it testing
// false, so callers check it before they query.
class Database {
public:
    explicit Database(const std::string& path) {
        // Without the create flag a missing file is an error instead of a new, empty database.
        // SQLite usually hands back a handle even when opening fails, so that handle has to be
        // closed before the pointer is cleared.
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
    }
    // Closing a null handle does nothing, so a failed open needs no special case here.
    ~Database() { sqlite3_close(m_db); }
    explicit operator bool() const { return m_db != nullptr; }

    // Rows of a query, every column as text; `word` bound to ?1 when given.
    std::vector<std::vector<std::string>> query(const std::string& sql, const std::string* word = nullptr) const {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            // Bad SQL, or a file that turns out not to be a database, is recorded as a test
            // failure here. The caller still gets an empty result and carries on.
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(m_db);
            return rows;
        }
        // The length is passed explicitly, and SQLite takes its own copy of the text, so the
        // caller's string need not outlive the call.
        if (word) sqlite3_bind_text(stmt, 1, word->data(), static_cast<int>(word->size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                // A NULL column comes back as a null pointer and is stored as an empty string. The
                // text is copied at once because the next step invalidates SQLite's pointer.
                row.emplace_back(text ? text : "");
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    // The game's lookup: every reading of exactly `word`, in the order stored.
    std::vector<std::string> readings(const std::string& word) const {
        std::vector<std::string> out;
        // There is no ORDER BY, so the order in which the rows were stored shows through. Sorting
        // here would put きょう before こんにち whatever the builder did, and the checks on reading order
        // would prove nothing.
        for (auto& row : query("select furigana from word where name = ?1", &word)) out.push_back(row[0]);
        return out;
    }

    Rows allRows() const {
        Rows out;
        // Sorting makes the result independent of insertion order. SQLite compares the UTF-8 bytes
        // by default, so an expected list has to run hiragana, katakana, then kanji, with ロック
        // followed by a space before ロックン.
        for (auto& row : query("select name, furigana from word order by name, furigana"))
            out.emplace_back(row[0], row[1]);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// Non-empty, and nothing but hiragana (ぁ..ゖ) and ー.
bool isHiraganaReading(const std::string& s) {
    // Each accepted character takes three bytes in UTF-8, so any other length already rules the
    // string out.
    if (s.empty() || s.size() % 3 != 0) return false;
    for (size_t i = 0; i < s.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(s[i]), b1 = static_cast<unsigned char>(s[i + 1]),
                   b2 = static_cast<unsigned char>(s[i + 2]);
        if (b0 != 0xE3) return false;
        // Joins the payload bits of the three bytes. あ is E3 81 82, which gives 0x3000 + 0x40 +
        // 0x02 = 0x3042, inside the hiragana range; ー is E3 83 BC and gives 0x30FC.
        const unsigned cp = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
        if (!((cp >= 0x3041 && cp <= 0x3096) || cp == 0x30FC)) return false;
    }
    return true;
}

// Runs the builder; its output goes to `log`. Returns its exit status.
int runBuilder(const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> all = {kBuilder};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv borrows the buffers of the strings in all, so that vector must be complete before the
    // first pointer is taken and must stay untouched until the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The file actions run in the order added: standard output is opened on the log first, then
    // standard error is made a duplicate of it. Sharing one file offset keeps the two streams from
    // overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly. A builder that could not be started, or that
    // was ended by a signal, gives -1, which cannot be confused with an exit status of 0 to 255.
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string readText(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, so a missing log or output shows up
    // in the comparison.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- The database the build made -------------------------------------------

class BuiltDictionaryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Opened once for the whole suite. The tests can share it because the connection is
        // read-only, so none of them can change what another sees.
        s_db = new Database(std::string(SOLOCHAIN_BINARY_DIR) + "/assets/DB/dictionary_master.db");
    }
    static void TearDownTestSuite() {
        delete s_db;
        s_db = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests never query a null
    // handle.
    void SetUp() override { ASSERT_TRUE(*s_db) << "the build did not make assets/DB/dictionary_master.db"; }

    static Database* s_db;
};
Database* BuiltDictionaryTest::s_db = nullptr;

TEST_F(BuiltDictionaryTest, WordsAreFoundUnderEverySpellingAndOnlyExactly) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"りんご", {"りんご"}},
        {"林檎", {"りんご"}},
        {"リンゴ", {"りんご"}},
        {"コーヒー", {"こーひー"}},
        {"今日", {"きょう", "こんにち"}}, // the more common reading first
        {"東京", {"とうきょう"}},
        {"勉強", {"べんきょう"}},
        {"トリック　オア　トリート", {"とりっくおあとりーと"}},
        // Exact bytes: other spaces, surrounding spaces, another script find nothing.
        {"トリック オア トリート", {}},
        {" りんご", {}},
        {"りんご ", {}},
        {"ﾘﾝｺﾞ", {}},
        {"", {}},
        // Classes left out of a fair game.
        {"康弘", {}},     // person
        {"愛知銀行", {}}, // organisation
        {"それ", {}},     // pronoun
        {"億", {}},       // number
    };
    for (const auto& [word, expected] : cases) {
        // The whole list is compared, so a missing reading, an extra one or a different order each
        // fails the case.
        EXPECT_EQ(s_db->readings(word), expected) << "word \"" << word << "\"";
    }
}

TEST_F(BuiltDictionaryTest, SchemaVersionAndIndexedLookup) {
    // cid is the position of the column in the table, so this checks the order of the columns as
    // well as their names and declared types.
    const auto columns = s_db->query("select name, type from pragma_table_info('word') order by cid");
    EXPECT_EQ(columns, (std::vector<std::vector<std::string>>{{"name", "TEXT"}, {"furigana", "TEXT"}}));
    // There must be exactly one row, holding 1. WordControllerTest shows why it matters: a working
    // copy with version 0, or without this table, is replaced.
    EXPECT_EQ(s_db->query("select version from db_version"), (std::vector<std::vector<std::string>>{{"1"}}));

    const auto plan = s_db->query("explain query plan select furigana from word where name = ?1");
    std::string detail;
    // The last column of a plan row is its readable description. The query is only planned, not
    // run, so ?1 can stay unbound. A full scan of the table would not mention an index.
    for (const auto& row : plan) detail += row.back() + "\n";
    EXPECT_NE(detail.find("USING INDEX"), std::string::npos) << detail;
}

TEST_F(BuiltDictionaryTest, EveryRowIsDistinctWithAHiraganaReading) {
    const auto counts = s_db->query("select count(*), count(distinct name) from word");
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_GT(std::stoll(counts[0][0]), 200000) << "far fewer words than the word lists hold";
    // One name may have several readings, as 今日 does, but the same pair must not be stored twice.
    // The limit keeps a failure message short.
    EXPECT_EQ(s_db->query("select name, furigana from word group by name, furigana having count(*) > 1 limit 5"),
              (std::vector<std::vector<std::string>>{}));
    size_t bad = 0;
    for (const auto& row : s_db->query("select distinct furigana from word")) {
        // The counter goes up for each bad reading, but only the first five are printed.
        if (!isHiraganaReading(row[0]) && ++bad <= 5) ADD_FAILURE() << "reading \"" << row[0] << "\"";
    }
    EXPECT_EQ(bad, 0u);
}

// ---- The builder on fixture word lists --------------------------------------

class DictionaryBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests running at the same time out of each other's
        // folders. Removing the folder first clears what an earlier run with the same id may have
        // left.
        m_dir = fs::temp_directory_path() / ("solochain-dictionary-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string fixture() { return std::string(SOLOCHAIN_TEST_DATA) + "/wordlists"; }

    fs::path m_dir;
};

TEST_F(DictionaryBuilderTest, GameDictionaryHoldsFairNounsUnderAllSpellings) {
    ASSERT_EQ(runBuilder({"--input", fixture(), "--output", path("game.db")}, path("log")), 0) << readText(path("log"));
    Database db(path("game.db"));
    ASSERT_TRUE(db);

    // Every kept noun under its written, hiragana and katakana forms; the
    // pronoun, number, suffix, dependent noun, person, organisation and verb
    // are left out, as are the readings that are not kana (ヒン斥, Ｑ＆Ａ), the
    // line that is not EUC-JP and the line with too few fields. The entry
    // after the broken line (珈琲) is still read.
    const Rows expected = {
        {"きょう", "きょう"},           {"こんにち", "こんにち"},
        {"こーひー", "こーひー"},       {"しかた", "しかた"},
        {"しずか", "しずか"},           {"とうきょう", "とうきょう"},
        {"ふじさん", "ふじさん"},       {"べんきょう", "べんきょう"},
        {"りんご", "りんご"},           {"ろっくんろーる", "ろっくんろーる"},
        {"ゔぁいおりん", "ゔぁいおりん"}, {"キョウ", "きょう"},
        {"コンニチ", "こんにち"},       {"コーヒー", "こーひー"},
        {"シカタ", "しかた"},           {"シズカ", "しずか"},
        {"トウキョウ", "とうきょう"},   {"フジサン", "ふじさん"},
        {"ベンキョウ", "べんきょう"},   {"リンゴ", "りんご"},
        {"ロック 'n' ロール", "ろっくんろーる"},
        {"ロックンロール", "ろっくんろーる"},
        {"ヴァイオリン", "ゔぁいおりん"}, {"今日", "きょう"},
        {"今日", "こんにち"},           {"仕方", "しかた"},
        {"勉強", "べんきょう"},         {"富士山", "ふじさん"},
        {"東京", "とうきょう"},         {"林檎", "りんご"},
        {"珈琲", "こーひー"},           {"静か", "しずか"},
    };
    EXPECT_EQ(db.allRows(), expected);
    // The fixture lists コンニチ before キョウ; the cheaper (more common) reading comes first.
    EXPECT_EQ(db.readings("今日"), (std::vector<std::string>{"きょう", "こんにち"}));

    // Quotes are data: only the exact word finds its row.
    const std::vector<std::pair<std::string, size_t>> lookups = {
        {"ロック 'n' ロール", 1}, {"ロック ''n'' ロール", 0}, {"ロック 'n' ロール ", 0},
        {"ロック", 0},           {"' OR '1'='1", 0},        {"x' OR name LIKE '%", 0},
    };
    for (const auto& [word, count] : lookups) EXPECT_EQ(db.readings(word).size(), count) << word;
}

TEST_F(DictionaryBuilderTest, KeywordDataHoldsEveryNounUnderItsWrittenForm) {
    ASSERT_EQ(runBuilder({"--keywords", "--input", fixture(), "--output", path("kw.db")}, path("log")), 0)
        << readText(path("log"));
    Database db(path("kw.db"));
    ASSERT_TRUE(db);
    std::set<std::string> names;
    // A name with several readings collapses into one entry, so the counts below can only be 0 or
    // 1.
    for (const auto& row : db.allRows()) names.insert(row.first);
    for (const char* kept : {"康弘", "愛知銀行", "それ", "百", "さん", "ため", "東京", "今日", "珈琲"})
        EXPECT_EQ(names.count(kept), 1u) << kept;
    // リンゴ and りんご are spellings that the game dictionary adds for 林檎. Here the noun is stored just
    // as written, so looking up either of them finds nothing.
    for (const char* left : {"走る", "リンゴ", "りんご", "ヒン斥"}) EXPECT_EQ(names.count(left), 0u) << left;
    EXPECT_EQ(db.readings("康弘"), (std::vector<std::string>{"やすひろ"}));
}

TEST_F(DictionaryBuilderTest, FailedBuildReportsItAndKeepsThePreviousFile) {
    const std::string output = path("game.db");
    { std::ofstream(output) << "previous"; }
    fs::create_directories(m_dir / "empty");
    const std::vector<std::vector<std::string>> failing = {
        {"--input", path("empty"), "--output", output},
        {"--input", path("absent"), "--output", output},
        {"--input", fixture()}, // no output named
    };
    for (const auto& args : failing) {
        // In each of the argument lists the second entry is the input folder, which serves to tell
        // the cases apart.
        SCOPED_TRACE(args[1]);
        EXPECT_NE(runBuilder(args, path("log")), 0);
        EXPECT_EQ(readText(output), "previous");
        // No half-written file may stay beside the output after a failure.
        EXPECT_FALSE(fs::exists(output + ".partial"));
    }
    // Each run truncates the log, and the last run of the loop failed for want of an output name.
    // The empty folder is therefore tried again to get its own message into the log.
    runBuilder({"--input", path("empty"), "--output", output}, path("log"));
    EXPECT_NE(readText(path("log")).find("mecab-ipadic"), std::string::npos) << readText(path("log"));
}

} // namespace
