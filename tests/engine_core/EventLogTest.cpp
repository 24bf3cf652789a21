#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineContext.h"
#include "engine/EventLog.h"

using namespace engine;

TEST(EventLogTest, JsonLineEscapesEveryByteThatIsNotPrintableAscii) {
    const std::string odd = std::string("q\"b\\s/\n\t\x01\x7f", 10) + std::string("\0", 1) + "\xe3\x81\x97\xff";
    const std::string line = EventLog::toJsonLine(
        "host",
        {{"method", Value(odd)},
         {"args", Value(ValueVector{Value("a"), Value(2), Value(true)})},
         {"status", Value(200)},
         {"volume", Value(0.5f)},
         {"ok", Value(false)},
         {"none", Value()}},
        2.5);
    EXPECT_EQ(line,
              R"({"t":2.5,"type":"host","method":"q\"b\\s/\u000a\u0009\u0001\u007f\u0000\u00e3\u0081\u0097\u00ff",)"
              R"("args":["a",2,true],"status":200,"volume":0.5,"ok":false,"none":null})");
}

TEST(EventLogTest, TimesAreSecondsToTheMicrosecond) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"}, {0.6, "0.6"}, {35.0 / 60.0, "0.583333"}, {10, "10"}, {1e-9, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(EventLog::toJsonLine("x", {}, c.first), R"({"t":)" + c.second + R"(,"type":"x"})") << c.first;
}

TEST(EventLogTest, RecordReachesTheSinkOnlyWhenOneIsSet) {
    EngineContext context;
    std::vector<std::string> seen;
    EventLog::record("dropped", {});
    EXPECT_FALSE(EventLog::enabled());
    EventLog::setSink([&](const std::string& type, const EventLog::Fields& f, double) {
        seen.push_back(type + ":" + f.at(0).second.asString());
    });
    EventLog::record("url", {{"address", Value("https://example.org/")}});
    EventLog::setSink(nullptr);
    EventLog::record("dropped", {});
    EXPECT_EQ(seen, (std::vector<std::string>{"url:https://example.org/"}));
}
