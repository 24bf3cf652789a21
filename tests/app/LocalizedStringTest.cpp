/*
 * Tests how strings files are parsed and looked up through LocalizedString, the split and trim
 * helpers, and the shipped Japanese and English texts. The fixture's tests write a small file into
 * a private resource root and query it in two forms: with a default, which returns the raw text,
 * and with the key alone, which turns backslash-n into line breaks. A loaded file stays cached, so
 * contents must be written before the first lookup that succeeds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "TestSupport.h"
#include "app/LocalizedString.h"
#include "engine/files/Files.h"

namespace {

namespace fs = std::filesystem;

// A resource root of its own holding one strings file (or none).
class LocalizedStringTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lies inside the engine's data folder, so it is deleted with the engine.
        m_root = engine.dataDir() / "res";
        fs::create_directories(m_root / "Text/en.lproj");
        // Replaces the asset folder set by the engine's constructor, so the shipped strings cannot
        // answer these lookups.
        engine::Files::getInstance()->setResourceRoot(m_root.string());
        engine::Files::getInstance()->setSearchFolders({"Text/en.lproj"});
    }
    void writeStrings(const std::string& contents) {
        // Opening truncates the old contents, and binary mode keeps the bytes as given. The
        // temporary stream closes at the end of the statement, so the next lookup sees the whole
        // text.
        std::ofstream(m_root / "Text/en.lproj/Localizable.strings", std::ios::binary) << contents;
    }

    testsupport::HeadlessEngine engine;
    fs::path m_root;
};

// Entries end at ';', not at line ends. Trimming touches only the two ends of a piece: in the
// commented entry the key starts with '/', so the quote after the comment stays inside the key
// while the closing one goes.
TEST_F(LocalizedStringTest, EntriesAsParsed) {
    writeStrings(
        "\"A\" = \"x\";\n\"A\" = \"y\";\n"                // first entry wins
        "EQ=1=2;\n"                                       // value ends at its first '='
        "\"EMPTY\" = \"\";\nONLYKEY;\n"                   // define nothing
        "'QUOTED' = \" \"hello\" \" ;\n"                  // quotes and blanks go
        "\"NL\" = \"one\\ntwo\";\n"                       // backslash-n inside
        "\"NLEND\" = \"end\\n\";\n"                        // backslash-n before the quote
        "/* note */ \"COMMENTED\" = \"c\";\n"             // the comment joins the key
        "\t\"TABS\"\t=\tv\t\r\n;;"                        // tabs, CR, doubled ';'
        "\"Case\" = \"lower\"");                          // no final ';'

    // For an undefined key the first form gives "DEF" and the second an empty string. For NL the
    // first keeps the backslash and the n as two characters; the second has a real line break.
    struct Case {
        const char* key;
        const char* raw;        // two-argument form with default "DEF"
        std::string multiLine;  // one-argument form
    } cases[] = {
        {"A", "x", "x"},
        {"EQ", "1", "1"},
        {"EMPTY", "DEF", ""},
        {"ONLYKEY", "DEF", ""},
        {"QUOTED", "hello", "hello"},
        {"NL", "one\\ntwo", "one\ntwo"},
        {"NLEND", "end\\n", "end\n"},
        {"COMMENTED", "DEF", ""},
        {"/* note */ \"COMMENTED", "c", "c"},
        {"TABS", "v", "v"},
        {"Case", "lower", "lower"},
        {"CASE", "DEF", ""},
        {"MISSING", "DEF", ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.raw, LocalizedString(c.key, "DEF")) << "raw lookup of " << c.key;
        EXPECT_EQ(c.multiLine, LocalizedString(c.key)) << "multi-line lookup of " << c.key;
    }
}

TEST_F(LocalizedStringTest, MissingFileGivesDefaultsUntilItAppears) {
    const char* fallback = "fallback";
    EXPECT_EQ(fallback, LocalizedString("A", fallback));  // the caller's own pointer
    EXPECT_EQ("", LocalizedString("A"));

    // The two failed lookups above must not be remembered, or this file would never be picked up.
    writeStrings("A=now;");
    EXPECT_STREQ("now", LocalizedString("A", fallback));
    EXPECT_EQ("now", LocalizedString("A"));

    // Once loaded, the cache is kept: the file is not read again.
    writeStrings("A=later;");
    EXPECT_STREQ("now", LocalizedString("A", ""));
    // Compares addresses, not text: repeated lookups must return the same pointer, since callers
    // may hold on to it.
    const char* first = LocalizedString("A", "");
    EXPECT_EQ(first, LocalizedString("A", ""));  // stays valid and in place
}

TEST_F(LocalizedStringTest, EmptyFileCountsAsMissing) {
    // A file without contents must not fill the cache, so the one written next is still read.
    writeStrings("");
    EXPECT_STREQ("d", LocalizedString("A", "d"));
    writeStrings("A=1;");
    EXPECT_STREQ("1", LocalizedString("A", "d"));
}

TEST(SplitAndTrim, PiecesAndBytes) {
    using L = std::list<std::string>;
    // Leading and doubled delimiters yield no piece, and each piece is trimmed.
    EXPECT_EQ((L{"a", "b", "c"}), split(";a; b ;;c;", ";"));
    // Whether a piece is dropped is decided before trimming: the middle one holds a quote and
    // blanks, so it stays as an empty string.
    EXPECT_EQ((L{"a", "", "b"}), split("a; \" ;b", ";"));  // only trim characters: an empty piece
    // Each character of the second argument is a delimiter by itself.
    EXPECT_EQ((L{"k", "v"}), split("k=v", "=;"));
    EXPECT_EQ((L{}), split("", ";"));
    // Only the ends are stripped; the blank between x and y remains.
    EXPECT_EQ("x y", trim(" \t'x y\"\n", " \t\v\r\n\"'"));
    EXPECT_EQ("", trim("   ", " "));
    EXPECT_EQ("", trim("", " "));
}

// Every key the game looks up, in both shipped languages.
TEST(ShippedStrings, DefineEveryKey) {
    const char* keys[] = {
        "BTN_TITLE_START", "BTN_TITLE_CLOSE", "BTN_TITLE_ADD", "BTN_TITLE_ADD_WORD", "INPUT_TITLE",
        "INPUT_PLACE_HOLDER", "INPUT_DETAIL_NEXT", "INPUT_DETAIL_NON", "INPUT_DIALOG_ERROR_TYPE_NOT_EXIST",
        "INPUT_DIALOG_ERROR_TYPE_DOUBLE", "INPUT_DIALOG_ERROR_TYPE_BLANK", "INPUT_DIALOG_ERROR_TYPE_NOT_INITIAL",
        "INPUT_DIALOG_ERROR_TYPE_TIMEOUT", "GAME_OVER_MES_SELF", "GAME_OVER_MES_MISS", "GAME_OVER_CUTIN_END",
        "SHARE_MESSAGE", "MANUAL_DETAIL", "CREDIT_TITLE", "CREDIT_PROGRAM", "CREDIT_ILLUST", "CREDIT_VOICE",
        "REVIEW_TITLE", "REVIEW_DETAIL", "REVIEW_BTN_NO", "REVIEW_BTN_YES",
    };
    // Format strings take exactly one text argument.
    const std::set<std::string> oneTextArgument = {"INPUT_DETAIL_NEXT", "GAME_OVER_MES_MISS"};
    for (const char* language : {"ja", "en"}) {
        const std::string folder = std::string(SOLOCHAIN_SOURCE_DIR) + "/assets/Text/" + language + ".lproj";
        // Fatal, because without the file every lookup below would return its default and each key
        // would be reported.
        ASSERT_TRUE(fs::exists(folder + "/Localizable.strings")) << folder;
        // The language folder itself is the resource root, so the file is found without search
        // folders.
        testsupport::HeadlessEngine engine(640, 1136, folder);
        for (const char* key : keys) {
            // With an empty default, one check catches both a missing key and an empty text.
            EXPECT_STRNE("", LocalizedString(key, "")) << language << " lacks " << key;
            if (oneTextArgument.count(key)) {
                EXPECT_NE(std::string::npos, std::string(LocalizedString(key, "")).find("%s")) << language << " " << key;
            }
        }
    }
}

}  // namespace
