/*
 * Checks the text that EventLog makes of an event and when an event reaches the sink. toJsonLine()
 * is a plain function of type, fields and time, so most tests compare its result directly or read
 * it back with an independent JSON parser. The last test goes through record() instead, with a
 * sink set and removed around the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/JsonWriter.h"

using namespace engine;

// What a JSON reader makes of a line: text as the program had it, and
// whatever was not UTF-8 both visible (U+FFFD) and kept whole in bytes_hex.
TEST(EventLogTest, JsonLinesReadBackWithAJsonParser) {
    // Each byte that is not valid UTF-8 yields one of these, not each broken character: the two
    // bytes of the cut character give two, the three of the surrogate give three.
    const std::string replacement = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        // A std::string with an explicit length where needed, because one case ends in a zero byte
        // that a C string would lose.
        std::string bytes;
        std::string reads;    // the string a JSON reader gets back
        bool keptAsHex;
    } cases[] = {
        {"Japanese", "タイトル「しりとり」", "タイトル「しりとり」", false},
        {"four-byte character", "\xF0\x9F\x8D\x8E", "\xF0\x9F\x8D\x8E", false},
        {"quotes, backslash, controls", std::string("q\"b\\s/\n\t\x01\x7f\0", 11),
         std::string("q\"b\\s/\n\t\x01\x7f\0", 11), false},
        {"a stray byte", "ab\xff" "c", "ab" + replacement + "c", true},
        {"a cut character", "し\xe3\x81", "し" + replacement + replacement, true},
        {"an overlong slash", "\xc0\xaf", replacement + replacement, true},
        {"a surrogate", "\xed\xa0\x80", replacement + replacement + replacement, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same bytes go in as a plain field and inside an array, to cover both ways a value is
        // named in bytes_hex: "method" and "args[0]".
        const std::string line =
            EventLog::toJsonLine("host", {{"method", Value(c.bytes)}, {"args", Value(ValueVector{Value(c.bytes)})}}, 2.5);
        nlohmann::json j;
        ASSERT_NO_THROW(j = nlohmann::json::parse(line)) << line;
        EXPECT_EQ(j["method"], c.reads);
        EXPECT_EQ(j["args"][0], c.reads);
        if (c.keptAsHex) {
            const std::string hex = JsonWriter::hex(c.bytes);
            EXPECT_EQ(j["bytes_hex"], (nlohmann::json{{"method", hex}, {"args[0]", hex}}));
        } else {
            EXPECT_FALSE(j.contains("bytes_hex")) << line;
            // The Japanese text contains the byte e3, so this escape would show that bytes had
            // been written one by one as characters.
            EXPECT_EQ(line.find("\\u00e3"), std::string::npos) << "text stays text: " << line;
        }
    }
}

TEST(EventLogTest, ValuesOfEveryKind) {
    const std::string line = EventLog::toJsonLine("host",
                                                  {{"args", Value(ValueVector{Value("a"), Value(2), Value(true)})},
                                                   {"status", Value(200)},
                                                   {"volume", Value(0.5f)},
                                                   {"ok", Value(false)},
                                                   {"none", Value()}},
                                                  2.5);
    // Compared as text, since a parser would hide the order: time and type first, then the fields
    // as they were given. An empty Value becomes null, and 0.5 has an exact binary form, so the
    // float prints without stray digits.
    EXPECT_EQ(line, R"({"t":2.5,"type":"host","args":["a",2,true],"status":200,"volume":0.5,"ok":false,"none":null})");
}

// Six decimals at most, without trailing zeros: 35/60 is cut to 0.583333, and 1e-9 is below a
// microsecond and becomes a plain 0.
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
    // The sink reads the first field, so either of the "dropped" events, which have none, would
    // fail at once if it got through.
    EventLog::setSink([&](const std::string& type, const EventLog::Fields& f, double) {
        seen.push_back(type + ":" + f.at(0).second.asString());
    });
    EventLog::record("url", {{"address", Value("https://example.org/")}});
    // A null sink switches recording off again; the event after it must leave no trace in `seen`.
    EventLog::setSink(nullptr);
    EventLog::record("dropped", {});
    EXPECT_EQ(seen, (std::vector<std::string>{"url:https://example.org/"}));
}
