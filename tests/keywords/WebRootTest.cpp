// --web-root: the service also serves a folder of static files (the
// browser build of the game) from the origin of its lookups, and nothing
// outside that folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "RawClient.h"
#include "ServiceProcess.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, and the stream closes on return, so each file is complete
// before the service starts.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Builds a small site with a secret file beside it and several links that lead out to it, then
// starts a service on the site for each test.
class WebRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id is enough here: tests within one process run one after another, and each
        // begins by removing the folder.
        m_dir = fs::temp_directory_path() / ("solochain-webroot-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        const fs::path site = m_dir / "site";
        fs::create_directories(site / "sub");
        write(m_dir / "secret.txt", "not for the web\n");
        write(site / "index.html", "<!doctype html><title>solochain</title>\n");
        // The length 8 is needed because the text begins with a NUL and would otherwise count as
        // empty. With the 92 filler bytes the file has 100 bytes.
        m_wasm = std::string("\0asm\1\0\0\0", 8) + std::string(92, '\x7f');
        write(site / "game.wasm", m_wasm);
        write(site / "game.js", "console.log('solochain');\n");
        // Deliberately not real gzip data: the body alone shows which of the two files was sent.
        write(site / "game.js.gz", "GZIP-BYTES");
        m_big.resize(200 * 1024);
        // The period of 26 makes lost or misplaced blocks visible. Dropping 4096 bytes, for
        // example, shifts the rest by 14 letters, since 4096 = 157 * 26 + 14.
        for (size_t i = 0; i < m_big.size(); ++i) m_big[i] = static_cast<char>('a' + i % 26);
        write(site / "big.data", m_big);
        write(site / "sub" / "page.html", "<p>sub</p>\n");
        fs::create_symlink("game.wasm", site / "inside-link");
        fs::create_symlink("../secret.txt", site / "outside-link");
        // Here the link is a folder in the middle of the path, so checking only the last part of a
        // path would miss it.
        fs::create_symlink("..", site / "outdir");
        fs::create_symlink(m_dir / "secret.txt", site / "absolute-link");
        // Opening a pipe to read waits for a writer, unless asked not to wait.
        ASSERT_EQ(::mkfifo((site / "pipe").c_str(), 0600), 0);
        std::string error;
        ASSERT_TRUE(m_service.start((m_dir / "log").string(), error, {"--web-root", site.string()})) << error;
    }
    void TearDown() override {
        m_service.stop();
        fs::remove_all(m_dir);
    }

    // Sends the path exactly as written, so that dots, double slashes and escapes reach the
    // service unchanged. Extra headers must each end with their own line break. Status 0 means
    // that no connection or no whole answer came.
    RawAnswer get(const std::string& path, const std::string& headers = {}, const std::string& method = "GET") {
        RawClient c;
        if (!c.connect(m_service.port())) return {};
        c.send(method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
        // A HEAD answer states a length but brings no body; without the flag the read would wait
        // for those bytes until its time ran out and report status 0.
        return c.read(3000, method == "HEAD");
    }

    fs::path m_dir;
    std::string m_wasm, m_big;
    ServiceProcess m_service;
};

TEST_F(WebRootTest, ServesFilesWithTheirTypesAndNothingOutsideTheFolder) {
    // An empty encoding means the header must be absent, because a missing header reads as an
    // empty string.
    struct Case {
        std::string path, headers;
        int status;
        std::string type, body, encoding;
    };
    const std::string html = "text/html; charset=utf-8";
    // Some rows fix choices that are easy to change by accident. A Range header is ignored and the
    // whole file sent with 200, a q=0 refuses gzip, a file without a .gz copy goes out plain, and
    // a link's type follows the requested name rather than its target. Links that lead outside get
    // 404, while dot segments, encoded or not, get 400.
    const std::vector<Case> cases = {
        {"/", "", 200, html, "<!doctype html><title>solochain</title>\n", ""},
        {"/index.html", "", 200, html, "<!doctype html><title>solochain</title>\n", ""},
        {"/game.wasm", "", 200, "application/wasm", m_wasm, ""},
        {"/game.js", "", 200, "text/javascript; charset=utf-8", "console.log('solochain');\n", ""},
        {"/game.js", "Accept-Encoding: br, gzip, deflate\r\n", 200, "text/javascript; charset=utf-8", "GZIP-BYTES",
         "gzip"},
        {"/game.js", "Accept-Encoding: gzip;q=0, br\r\n", 200, "text/javascript; charset=utf-8",
         "console.log('solochain');\n", ""},
        {"/index.html", "Accept-Encoding: gzip\r\n", 200, html, "<!doctype html><title>solochain</title>\n", ""},
        {"/big.data", "Range: bytes=0-9\r\n", 200, "application/octet-stream", m_big, ""},
        {"/sub/page.html", "", 200, html, "<p>sub</p>\n", ""},
        {"/sub/%70age.html?v=2", "", 200, html, "<p>sub</p>\n", ""},
        {"/inside-link", "", 200, "application/octet-stream", m_wasm, ""},
        {"/sub", "", 301, "text/plain; charset=utf-8", "error 301\n", ""},
        {"//sub", "", 301, "text/plain; charset=utf-8", "error 301\n", ""}, // not a link to the host "sub"
        {"/pipe", "", 404, "text/plain; charset=utf-8", "error 404\n", ""},
        {"/missing.html", "", 404, "text/plain; charset=utf-8", "error 404\n", ""},
        {"/outside-link", "", 404, "text/plain; charset=utf-8", "error 404\n", ""},
        {"/absolute-link", "", 404, "text/plain; charset=utf-8", "error 404\n", ""},
        {"/outdir/secret.txt", "", 404, "text/plain; charset=utf-8", "error 404\n", ""},
        {"/../secret.txt", "", 400, "text/plain; charset=utf-8", "error 400\n", ""},
        {"/%2e%2e/secret.txt", "", 400, "text/plain; charset=utf-8", "error 400\n", ""},
        {"/sub/%2E%2E/%2E%2E/secret.txt", "", 400, "text/plain; charset=utf-8", "error 400\n", ""},
        {"/sub/./page.html", "", 400, "text/plain; charset=utf-8", "error 400\n", ""},
        {"/index.html%00.png", "", 400, "text/plain; charset=utf-8", "error 400\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.headers);
        const RawAnswer a = get(c.path, c.headers);
        EXPECT_EQ(a.status, c.status) << a.head;
        EXPECT_EQ(a.header("Content-Type"), c.type);
        EXPECT_EQ(a.body, c.body);
        EXPECT_EQ(a.header("Content-Encoding"), c.encoding);
        // Both spellings, /sub and //sub, must lead to the same address with one leading slash.
        if (c.status == 301) {
            EXPECT_EQ(a.header("Location"), "/sub/");
        }
    }
    // The lookups answer beside the files.
    const RawAnswer lookup = get("/keyword?word=%E6%9D%B1%E4%BA%AC&mode=rss&ie=utf8");
    EXPECT_EQ(lookup.status, 200);
    EXPECT_NE(lookup.body.find("<hatena:furigana>"), std::string::npos);
    // HEAD: the head of the GET, no body.
    const RawAnswer head = get("/game.wasm", "", "HEAD");
    EXPECT_EQ(head.status, 200);
    // The length is that of the file, 100, although no body follows.
    EXPECT_EQ(head.header("Content-Length"), std::to_string(m_wasm.size()));
}

TEST_F(WebRootTest, UnchangedFilesAnswer304) {
    const RawAnswer first = get("/game.wasm");
    ASSERT_EQ(first.status, 200);
    const std::string etag = first.header("ETag"), modified = first.header("Last-Modified");
    ASSERT_FALSE(etag.empty());
    ASSERT_FALSE(modified.empty());

    EXPECT_EQ(get("/game.wasm", "If-None-Match: " + etag + "\r\n").status, 304);
    // A list matches if one of its tags does, and the weak mark W/ does not stop a tag from
    // matching.
    EXPECT_EQ(get("/game.wasm", "If-None-Match: \"other\", W/" + etag + "\r\n").status, 304);
    EXPECT_EQ(get("/game.wasm", "If-None-Match: \"other\"\r\n").status, 200);
    // The file's own time, sent back unchanged, counts as not modified since then.
    EXPECT_EQ(get("/game.wasm", "If-Modified-Since: " + modified + "\r\n").status, 304);
    EXPECT_EQ(get("/game.wasm", "If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n").status, 200);
    // The compressed copy is another representation, with its own tag.
    const RawAnswer gz = get("/game.js", "Accept-Encoding: gzip\r\n");
    // With a shared tag, a cache holding one form could be told by a 304 to go on using it for the
    // other.
    EXPECT_NE(gz.header("ETag"), get("/game.js").header("ETag"));
    EXPECT_EQ(gz.header("Vary"), "Accept-Encoding");
}

// A file too large to go out with its head, then a lookup behind it on the
// same connection: both whole, in order.
TEST_F(WebRootTest, RequestsPipelinedBehindALargeFileWaitTheirTurn) {
    RawClient c;
    ASSERT_TRUE(c.connect(m_service.port()));
    // All three requests leave before any answer is read, so the service receives the later ones
    // while the first large file is still to be sent.
    ASSERT_TRUE(c.send("GET /big.data HTTP/1.1\r\n\r\nGET /keyword?word=%E6%9D%B1%E4%BA%AC&mode=rss&ie=utf8 "
                       "HTTP/1.1\r\n\r\nGET /big.data HTTP/1.1\r\n\r\n"));
    // Each read takes exactly the stated length and keeps surplus bytes for the next one, so a
    // byte too many or too few here would also spoil the answers that follow.
    const RawAnswer big = c.read();
    EXPECT_EQ(big.status, 200);
    EXPECT_EQ(big.body, m_big);
    const RawAnswer lookup = c.read();
    EXPECT_EQ(lookup.status, 200);
    EXPECT_NE(lookup.body.find("<hatena:furigana>"), std::string::npos);
    // The second large file shows that the connection still works after a lookup has been answered
    // in between.
    EXPECT_EQ(c.read().body, m_big);
}

} // namespace
