// The keyword service, run as the game meets it: a separate process on a
// loopback port, asked over HTTP, its answers read the way the game reads them.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "ServiceProcess.h"

namespace fs = std::filesystem;

namespace {

// The same encoding the game's HTTP client applies to the word.
std::string escape(const std::string& word) {
    // The handle may be null here. The byte length is passed because the words are UTF-8, and curl
    // returns null when it fails, which turns into an empty string below.
    char* escaped = curl_easy_escape(nullptr, word.data(), static_cast<int>(word.size()));
    std::string out = escaped ? escaped : "";
    curl_free(escaped);
    return out;
}

// Takes the word as plain text. Words that are already percent-encoded must be put into a path by
// hand, since a second escape would turn "%00" into "%2500", a harmless word of three characters.
std::string keywordPath(const std::string& word) {
    return "/keyword?word=" + escape(word) + "&mode=rss&ie=utf8";
}

// The game's reading of an answer: the text between the first
// <hatena:furigana> and a closing tag on the same line.
std::string scrapeReading(const std::string& body) {
    // In this regex dialect a dot does not match a line break, which keeps the match on one line,
    // and the lazy .*? ends it at the first closing tag. The pattern is built once and only read
    // afterwards, so the parallel test can share it between threads.
    static const std::regex pattern("<hatena:furigana>.*?</hatena:furigana>");
    std::smatch m;
    if (!std::regex_search(body, m, pattern)) return {};
    const std::string s = m.str();
    // 17 and 18 are the lengths of the opening and closing tags. For りんご the match has 44 bytes,
    // and 44 - 17 - 18 leaves the 9 bytes of the reading.
    return s.substr(17, s.size() - 17 - 18);
}

// Gives each test a service process of its own with an empty log, so a test may stop the service
// or count its log lines without disturbing another.
class KeywordServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs that go on side by side out of each
        // other's folders. Leftovers under the same name are removed before the service opens its
        // log there.
        m_dir = fs::temp_directory_path() /
                ("solochain-keywords-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::string error;
        // A failed assertion here skips the test body, but TearDown still runs; stopping a service
        // that never started just returns -1.
        ASSERT_TRUE(m_service.start(logPath(), error)) << error;
    }
    void TearDown() override {
        // The service goes first because its log lies in the folder removed next. A test that has
        // already stopped it loses nothing, as a second stop does not signal any process.
        m_service.stop();
        fs::remove_all(m_dir);
    }

    std::string logPath() const { return (m_dir / "service.log").string(); }

    // Each call makes its own client and so its own connection, which lets many threads call this
    // at once. The result is false when no HTTP answer came at all, so tests check it before they
    // look at the status.
    httplib::Result get(const std::string& path) {
        httplib::Client client("127.0.0.1", m_service.port());
        client.set_url_encode(false); // paths here are already encoded, some deliberately wrong
        client.set_connection_timeout(5);
        client.set_read_timeout(5);
        return client.Get(path.c_str());
    }

    fs::path m_dir;
    ServiceProcess m_service;
};

TEST_F(KeywordServiceTest, KnownWordsAnswerAnRssDocumentWithTheirReadings) {
    auto res = get(keywordPath("東京"));
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/rss+xml; charset=utf-8");
    EXPECT_EQ(scrapeReading(res->body), "とうきょう");

    // The nodes taken from the document below are only handles into it. Loading the next answer
    // into the same document ends their life, so root and item must not be used after that.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
    const auto root = doc.document_element();
    EXPECT_STREQ(root.name(), "rdf:RDF");
    // pugixml does not resolve namespaces: xmlns is an ordinary attribute and a prefix is part of
    // the name, so the prefixes themselves must match.
    EXPECT_STREQ(root.attribute("xmlns").value(), "http://purl.org/rss/1.0/");
    EXPECT_STREQ(root.attribute("xmlns:hatena").value(), "http://www.hatena.ne.jp/info/xmlns#");
    ASSERT_TRUE(root.child("channel"));
    const auto item = root.child("item");
    ASSERT_TRUE(item);
    EXPECT_STREQ(item.child_value("title"), "東京");
    // A missing child also reads as an empty string, so this rejects both an absent and an empty
    // link.
    EXPECT_STRNE(item.child_value("link"), "");
    EXPECT_STREQ(item.child_value("hatena:furigana"), "とうきょう");

    // A word with two readings has two items.
    res = get(keywordPath("日本"));
    ASSERT_TRUE(res);
    ASSERT_TRUE(doc.load_string(res->body.c_str()));
    std::vector<std::string> readings;
    for (auto it : doc.document_element().children("item")) readings.push_back(it.child_value("hatena:furigana"));
    // Sorted because only the set of readings matters here; their order is pinned by the test of
    // the exact text.
    std::sort(readings.begin(), readings.end());
    EXPECT_EQ(readings, (std::vector<std::string>{"にっぽん", "にほん"}));
}

// The documents byte for byte: the game reads the lines as they stand, and
// stored answers are compared with new ones.
TEST_F(KeywordServiceTest, DocumentsKeepTheirExactText) {
    // The XML declaration and the root element are the same for every word, found or not.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rdf:RDF xmlns=\"http://purl.org/rss/1.0/\" xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\""
        " xmlns:hatena=\"http://www.hatena.ne.jp/info/xmlns#\">\n";
    const struct {
        std::string word, document; // LINK stands for the word's own address
    } cases[] = {
        {"日本", head + "<channel rdf:about=\"LINK\">\n<title>日本</title>\n<link>LINK</link>\n"
                        "<description>2 reading(s)</description>\n<items>\n<rdf:Seq>\n"
                        "<rdf:li rdf:resource=\"LINK#1\"/>\n<rdf:li rdf:resource=\"LINK#2\"/>\n"
                        "</rdf:Seq>\n</items>\n</channel>\n"
                        "<item rdf:about=\"LINK#1\">\n<title>日本</title>\n<link>LINK#1</link>\n"
                        "<description>日本 (にっぽん)</description>\n<hatena:furigana>にっぽん</hatena:furigana>\n</item>\n"
                        "<item rdf:about=\"LINK#2\">\n<title>日本</title>\n<link>LINK#2</link>\n"
                        "<description>日本 (にほん)</description>\n<hatena:furigana>にほん</hatena:furigana>\n</item>\n"
                        "</rdf:RDF>\n"},
        {"<a&'\"\t>", head + "<channel rdf:about=\"LINK\">\n<title>&lt;a&amp;&apos;&quot;&#9;&gt;</title>\n"
                             "<link>LINK</link>\n<description>0 reading(s)</description>\n<items>\n<rdf:Seq>\n"
                             "</rdf:Seq>\n</items>\n</channel>\n</rdf:RDF>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const auto res = get(keywordPath(c.word));
        ASSERT_TRUE(res);
        // The port differs from run to run, so the address can only be filled in now. It holds the
        // word but neither mode nor ie.
        const std::string link =
            "http://127.0.0.1:" + std::to_string(m_service.port()) + "/keyword?word=" + escape(c.word);
        // The pattern is case-sensitive and leaves the <link> tags alone, while LINK#1 becomes the
        // address followed by #1. Escaping leaves no dollar sign in the address, which the
        // replacement text would treat as special.
        EXPECT_EQ(res->body, std::regex_replace(c.document, std::regex("LINK"), link));
    }
}

TEST_F(KeywordServiceTest, UnknownWordAnswersADocumentWithoutItems) {
    const auto res = get(keywordPath("そろちぇーんにないことば"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
    EXPECT_FALSE(doc.document_element().child("item"));
    // Searches the raw text as well as the tree. It looks for furigana because the root element
    // declares the hatena prefix even when there are no items.
    EXPECT_EQ(res->body.find("furigana"), std::string::npos);
    EXPECT_EQ(scrapeReading(res->body), "");
}

// Whatever the word holds arrives whole as the word and comes back intact
// in a well-formed document; the channel title echoes it.
TEST_F(KeywordServiceTest, ReservedAndMarkupCharactersStayInsideTheWord) {
    // Each word would break a careless step. If "x=1&mode=atom" were decoded before the query is
    // split, it would set another mode and get 400; if "東京 " were trimmed, it would find the
    // stored 東京 and return an item.
    const std::vector<std::string> words = {
        "a&b", "#1", "what?", "a b", "x=1&mode=atom", "100%", "<b>&amp;\"'</b>", "line\nbreak", "東京 ",
    };
    for (const auto& word : words) {
        SCOPED_TRACE(word);
        const auto res = get(keywordPath(word));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
        EXPECT_EQ(doc.document_element().child("channel").child_value("title"), word);
        EXPECT_FALSE(doc.document_element().child("item"));
    }
    // A stored keyword that holds spaces is found by its exact spelling only.
    auto res = get(keywordPath("トリック　オア　トリート"));
    ASSERT_TRUE(res);
    // The wide spaces belong to the stored spelling, while the reading has none.
    EXPECT_EQ(scrapeReading(res->body), "とりっくおあとりーと");
}

TEST_F(KeywordServiceTest, MalformedRequestsAreRefusedWith400) {
    // A word known to have a reading, so that a refusal can only come from the other parameters.
    const std::string tokyo = escape("東京");
    const std::vector<std::string> queries = {
        "mode=rss&ie=utf8",                            // no word
        "word=&mode=rss&ie=utf8",                      // empty word
        "word=" + tokyo + "&ie=utf8",                  // no mode
        "word=" + tokyo + "&mode=atom&ie=utf8",        // another mode
        "word=" + tokyo + "&mode=rss",                 // no encoding
        "word=" + tokyo + "&mode=rss&ie=sjis",         // another encoding
    };
    for (const auto& query : queries) {
        SCOPED_TRACE(query);
        // Joined by hand because keywordPath adds a correct mode and encoding to every word.
        const auto res = get("/keyword?" + query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        EXPECT_EQ(res->body.find("<rdf:RDF"), std::string::npos);
    }
}

// A word that no keyword can be spelt as gets the answer of an unknown word
// (the game then says "not found", not "try again"), still well-formed XML.
TEST_F(KeywordServiceTest, WordsThatAreNotTextGetTheEmptyFeed) {
    const std::vector<std::string> words = {
        "%93%8C%8B%9E",   // 東京 in Shift_JIS
        "%E6%9D%B1%E4",   // cut-off sequence
        "%C0%AF",         // overlong form
        "%ED%A0%80",      // surrogate
        "a%00b",          // NUL
        "%00",
        "%1B%5B2J",       // control character
        "%FF%FE",
    };
    for (const auto& word : words) {
        SCOPED_TRACE(word);
        // These words are already encoded, so keywordPath would escape their percent signs again
        // and the broken bytes would never reach the service.
        const auto res = get("/keyword?word=" + word + "&mode=rss&ie=utf8");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(res->body.c_str())) << res->body;
        // Only the presence of the channel is checked, not an echo of the word: XML 1.0 has no way
        // to write a NUL or an escape character.
        EXPECT_TRUE(doc.document_element().child("channel"));
        EXPECT_FALSE(doc.document_element().child("item"));
        EXPECT_EQ(scrapeReading(res->body), "");
    }
}

TEST_F(KeywordServiceTest, AnswersAHundredParallelRequests) {
    const std::vector<std::pair<std::string, std::string>> words = {
        {"東京", "とうきょう"}, {"林檎", "りんご"}, {"コーヒー", "こーひー"}, {"康弘", "やすひろ"}};
    // The threads only count what went wrong; the one check comes after all of them have been
    // joined.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 100; ++i) {
        // The index is captured by value because the loop changes it while threads run. Everything
        // else is captured by reference and outlives the threads, which are joined below. With
        // four words each is asked 25 times; thread 6, for example, takes words[2], コーヒー.
        threads.emplace_back([&, i] {
            const auto& [word, reading] = words[i % words.size()];
            const auto res = get(keywordPath(word));
            if (!res || res->status != 200 || scrapeReading(res->body) != reading) ++failures;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(KeywordServiceTest, LogsOneLinePerRequestWithoutTheWordAndStopsCleanly) {
    // One word changes when escaped and the other does not, so the log is searched for both the
    // plain and the encoded form.
    const std::vector<std::string> secrets = {"ひみつのことば", "secretword"};
    ASSERT_TRUE(get(keywordPath(secrets[0])));
    ASSERT_TRUE(get(keywordPath(secrets[1])));
    // A refused request must be logged without its query too.
    ASSERT_TRUE(get("/keyword?word=" + secrets[1] + "&mode=atom&ie=utf8"));
    ASSERT_TRUE(get(keywordPath("東京")));
    // Stopping waits for the process to end, so the log is complete when it is read below.
    EXPECT_EQ(m_service.stop(), 0) << "SIGTERM should end the service with status 0";

    std::ifstream in(logPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    // The whole line has to match, so nothing may follow the path except the status, a whole
    // number and the time taken.
    const std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z GET /keyword (200|400) \d+ \d+\.\d+ms)");
    for (const auto& line : lines) {
        EXPECT_TRUE(std::regex_match(line, shape)) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
        for (const auto& secret : secrets) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
            EXPECT_EQ(line.find(escape(secret)), std::string::npos) << line;
        }
    }
    // Only the request with mode=atom is refused; the unknown words count as 200. The spaces
    // around 400 keep a time stamp ending in .400Z from being counted.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find(" 400 ") != std::string::npos; }),
              1);
}

// Does not use the fixture, whose SetUp requires a service that starts.
TEST(KeywordServiceStartTest, MissingDataIsReportedAtStartUp) {
    const fs::path dir = fs::temp_directory_path() / ("solochain-keywords-nodata-" + std::to_string(::getpid()));
    // The child's log file is created on opening, but its folder is not.
    fs::create_directories(dir);
    ServiceProcess service;
    std::string error;
    // When the child ends without its listening line, start sees the end of its output and returns
    // false. By then it has also waited for the child, so the log can be read at once.
    EXPECT_FALSE(service.start((dir / "log").string(), error, {"--data", (dir / "missing.db").string()}));
    std::ifstream in(dir / "log");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("missing.db"), std::string::npos) << log;
    fs::remove_all(dir);
}

} // namespace
