/*
 * Feeds argument lists to parseCommandLine and checks both the options that come out and the lists
 * it must refuse. A small helper adds the program name, so the cases hold only what a user would
 * type after it. A refusal has to come with an error text, not just a false result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CommandLine.h"

namespace {

// Takes the list by value because it inserts the program name at the front, where argv[0] belongs;
// the caller's list stays as it was.
bool parse(std::vector<const char*> args, Options& o, std::string& error) {
    args.insert(args.begin(), "solochain");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), o, error);
}

}  // namespace

TEST(CommandLine, ReadsEveryFlag) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--lang", "ja", "--size", "320x568", "--data-dir", "/tmp/d", "--assets", "/tmp/a",
                       "--keyword-endpoint", "http://127.0.0.1:9/", "--show-ads", "--verbose", "--headless",
                       "--script", "s.txt", "--out", "out", "--seed", "4294967295"},
                      o, error))
        << error;
    EXPECT_EQ(o.lang, "ja");
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 568);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_EQ(o.keywordEndpoint, "http://127.0.0.1:9/");
    EXPECT_TRUE(o.showAds);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_EQ(o.outDir, "out");
    ASSERT_TRUE(o.seed.has_value());
    // This is 2^32 - 1, the largest value that 32 unsigned bits hold. The refused cases include
    // the next number up.
    EXPECT_EQ(*o.seed, 4294967295u);

    // Parses into the options just filled, so the parser has to clear what an earlier call left in
    // them.
    ASSERT_TRUE(parse({}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.width, 0);
    EXPECT_FALSE(o.seed.has_value());
}

TEST(CommandLine, RefusesBadUsage) {
    const std::vector<std::vector<const char*>> cases = {
        {"--lang", "fr"},
        {"--lang"},
        {"--size", "640"},
        {"--size", "0x100"},
        {"--size", "-640x1136"},
        {"--size", "640x1136x2"},
        {"--size", "99999x100"},
        {"--seed", "1"},  // without --headless
        {"--headless"},   // without --script
        {"--headless", "--script", "s", "--seed", "-1"},
        {"--headless", "--script", "s", "--seed", "4294967296"},
        {"--headless", "--script", "s", "--seed", "12ab"},
        {"--script", "s"},
        {"--fullscreen"},
        {"extra"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const char* a : args) joined += std::string(a) + " ";
        // Adds the arguments to a failure message, which would otherwise not tell which case of
        // the loop failed.
        SCOPED_TRACE(joined);
        Options o;
        std::string error;
        EXPECT_FALSE(parse(args, o, error));
        EXPECT_FALSE(error.empty());
    }
}
