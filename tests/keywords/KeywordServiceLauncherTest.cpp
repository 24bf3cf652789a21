// Which endpoints the game may start its own keyword service for: only its
// built-in loopback one, never one the player chose.
#include <gtest/gtest.h>

#include "KeywordServiceLauncher.h"

TEST(KeywordServiceLauncher, OnlyALoopbackHttpEndpointHasAPortToServe) {
    const std::pair<const char*, int> cases[] = {
        {"http://127.0.0.1:8690/", 8690},   {"http://localhost:8690/", 8690}, {"http://127.0.0.1:8690", 8690},
        {"https://127.0.0.1:8690/", 0},     {"http://example.org:8690/", 0},  {"http://127.0.0.1.example:80/", 0},
        {"http://127.0.0.1:99999/", 0},     {"http://127.0.0.1:0/", 0},        {"http://127.0.0.1:8690/other/", 0},
        {"http://127.0.0.1/", 0},           {"", 0},
    };
    for (const auto& [endpoint, port] : cases) EXPECT_EQ(KeywordServiceLauncher::loopbackPort(endpoint), port) << endpoint;
}

TEST(KeywordServiceLauncher, AnEndpointThePlayerChoseIsLeftAlone) {
    KeywordServiceLauncher launcher;
    EXPECT_FALSE(launcher.startIfNeeded("http://127.0.0.1:8690/"));
    EXPECT_FALSE(launcher.startIfNeeded("http://192.0.2.1:8690/"));
    EXPECT_EQ(launcher.pid(), -1);
}
