#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/CookieJar.h"

using engine::CookieJar;

namespace {

std::string cookie(const std::string& name, const std::string& value = "v", const std::string& domain = "example.org") {
    return domain + "\tFALSE\t/\tFALSE\t0\t" + name + "\t" + value;
}

std::vector<std::string> names(const CookieJar& jar) {
    std::vector<std::string> out;
    for (const std::string& line : jar.cookies()) {
        const size_t valueTab = line.rfind('\t');
        const size_t nameTab = line.rfind('\t', valueTab - 1);
        out.push_back(line.substr(nameTab + 1, valueTab - nameTab - 1));
    }
    return out;
}

}  // namespace

// The file form: comments and blank lines skipped, HttpOnly lines kept,
// broken lines dropped; written back with its header.
TEST(CookieJar, ReadsAndWritesTheFileForm) {
    CookieJar jar;
    jar.load("# Netscape HTTP Cookie File\n\n" + cookie("a1") + "\r\n#HttpOnly_" + cookie("b2") +
             "\nnot a cookie\n" + cookie("c3"));
    ASSERT_EQ(3u, jar.cookies().size());
    EXPECT_EQ("#HttpOnly_" + cookie("b2"), jar.cookies()[1]);
    EXPECT_EQ("# Netscape HTTP Cookie File\n" + cookie("a1") + "\n#HttpOnly_" + cookie("b2") + "\n" + cookie("c3") + "\n",
              jar.fileBytes());
}

// New cookies are the newest; a cookie set again keeps its age; one no
// longer held is gone; past the caps the oldest go first.
TEST(CookieJar, KeepsTheNewestWithinTheCaps) {
    CookieJar jar;
    EXPECT_FALSE(jar.update({cookie("a1"), cookie("b2"), cookie("c3")}));
    EXPECT_FALSE(jar.update({cookie("d4"), cookie("c3", "changed"), cookie("a1")}));
    EXPECT_EQ((std::vector<std::string>{"a1", "c3", "d4"}), names(jar));
    EXPECT_EQ(cookie("c3", "changed"), jar.cookies()[1]);
    // Same name on another domain is another cookie.
    EXPECT_FALSE(jar.update({cookie("a1"), cookie("c3", "changed"), cookie("d4"), cookie("a1", "v", "other.org")}));
    EXPECT_EQ(4u, jar.cookies().size());

    std::vector<std::string> many;
    for (int i = 0; i < 60; ++i) many.push_back(cookie("n" + std::to_string(i % 10) + std::to_string(i)));
    EXPECT_TRUE(jar.update(many)) << "over the count: the library must be given the kept ones";
    EXPECT_EQ(CookieJar::kMaxCookies, jar.cookies().size());
    EXPECT_EQ(cookie("n010"), jar.cookies().front()) << "the oldest went first";
    EXPECT_EQ(cookie("n959"), jar.cookies().back());

    std::vector<std::string> big;
    for (int i = 0; i < 30; ++i) big.push_back(cookie("b" + std::to_string(i), std::string(4096, 'x')));
    EXPECT_TRUE(jar.update(big));
    size_t bytes = 0;
    for (const auto& line : jar.cookies()) bytes += line.size() + 1;
    EXPECT_LE(bytes, CookieJar::kMaxBytes);
    EXPECT_GE(bytes, CookieJar::kMaxBytes - 4200) << "no more dropped than needed";
    EXPECT_EQ(cookie("b29", std::string(4096, 'x')), jar.cookies().back());

    // A file over the caps loads as its newest part.
    CookieJar loaded;
    std::string file;
    for (int i = 0; i < 80; ++i) file += cookie("f" + std::to_string(i)) + "\n";
    loaded.load(file);
    EXPECT_EQ(CookieJar::kMaxCookies, loaded.cookies().size());
    EXPECT_EQ(cookie("f79"), loaded.cookies().back());
}
