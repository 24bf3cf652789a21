// Hostile typed text through a whole game: each word is refused or looked up
// without a crash or a hang, reaches the keyword service intact as the value
// of word=, and the game takes the next good word.
#include <gtest/gtest.h>

#include "Reliability.h"

using namespace reliability;

namespace {

const char* const kNotFound = "That word was not found.";

struct BadWord {
    const char* what;
    std::string bytes;
};

std::vector<BadWord> badWords() {
    return {
        {"10,000 characters", [] {
             std::string s;
             for (int i = 0; i < 10000; ++i) s += "あ";
             return s;
         }()},
        {"invalid UTF-8", "\xff\xfe \x80\x80 \xc3"},
        {"cut-short lead bytes", "\xe3\x81"},
        {"NUL inside", std::string("しり\0とり", 13)},
        {"control characters", "a\nb\rc\td\x1b[2Je\x7f\x01"},
        {"emoji", "🍎🍣👍🏽"},
        {"SQL quote", "' or '1'='1"},
        {"SQL statement", "\"; drop table word; --"},
        {"blanks only", "   "},
        {"percent", "%00%zz%"},
    };
}

// Every URL and query metacharacter at once; the service knows this word.
const std::string kMetaWord = "a&mode=x#y?z/\\ b;c--'\"%25+=";

}  // namespace

TEST(BadInput, HostileWordsAreRefusedAndTheGameGoesOn) {
    TempDir dir("bad-input");
    FakeKeywordServer server([](const std::string& target) {
        return FakeKeywordServer::ok(FakeKeywordServer::wordOf(target) == kMetaWord
                                         ? FakeKeywordServer::rss("りんご")
                                         : "<rdf:RDF><item><title>none</title></item></rdf:RDF>");
    });
    Game game;
    game.dataDir = dir / "data";
    game.outDir = dir / "out";
    game.endpoint = server.endpoint();
    game.size = "320x568";

    std::string script = toFirstGame() + attempt("type しりとり") + "expect-text 1\n";
    for (const auto& bad : badWords()) {
        script += "# " + std::string(bad.what) + "\n";
        script += attempt("type-hex " + hexOf(bad.bytes));
        script += std::string("expect-text ") + kNotFound + "\n";
        script += "tap-text Close\nwait 0.3\n";
    }
    script += attempt("type-hex " + hexOf(kMetaWord)) + "expect-text 2\n";  // read りんご: accepted
    script += attempt("type ごりら") + "expect-text 3\n";
    script += attempt("type ごりら") + "expect-text You have used that word already.\n";
    script += "tap-text Close\nwait 0.3\n";
    script += attempt("type-hex 00") + "expect-text " + kNotFound + "\n";

    const Outcome o = game.play(script);
    ASSERT_FALSE(o.timedOut) << "the game hung";
    ASSERT_EQ(0, o.status) << o.errors;

    // Each word reached the service whole, as the value of word=; nothing in
    // it split the query or started a fragment.
    std::vector<std::string> asked;
    for (const auto& target : server.targets()) {
        EXPECT_EQ(0u, target.rfind("/keyword?word=", 0)) << target.substr(0, 80);
        EXPECT_NE(std::string::npos, target.find("&mode=rss&ie=utf8")) << target.substr(0, 80);
        EXPECT_EQ(std::string::npos, target.find_first_of("# \"'\\;\x7f", 0)) << target.substr(0, 80);
        asked.push_back(FakeKeywordServer::wordOf(target));
    }
    std::vector<std::string> expected;
    for (const auto& bad : badWords()) expected.push_back(bad.bytes);
    expected.push_back(kMetaWord);
    expected.push_back(std::string(1, '\0'));
    EXPECT_EQ(expected, asked);
}

TEST(BadInput, TypeHexRefusesWhatIsNotHex) {
    TempDir dir("type-hex");
    Game game;
    game.dataDir = dir / "data";
    game.outDir = dir / "out";
    game.size = "160x284";
    for (const char* line : {"type-hex e3 8", "type-hex zz", "type-hex", "type-hex -1"}) {
        const Outcome o = game.play(std::string(line) + "\n");
        EXPECT_EQ(1, o.status) << line;
        EXPECT_NE(std::string::npos, o.errors.find("script.txt:1: type-hex")) << line << ": " << o.errors;
    }
}
