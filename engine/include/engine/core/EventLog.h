#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Value.h"

namespace engine {

// Optional record of what the program did (sounds, host and ad calls, URLs,
// HTTP, captures, settings, scene changes). The headless runner writes each
// event as one JSON line: {"t":<virtual seconds>,"type":...,<fields>}.
// The static functions are views of the current engine context's log.
class EventLog {
public:
    using Fields = std::vector<std::pair<std::string, Value>>;
    using Sink = std::function<void(const std::string& type, const Fields& fields, double time)>;

    // No sink: events are dropped (the cost is one branch).
    static void setSink(Sink sink);
    static bool enabled();
    static void record(const std::string& type, const Fields& fields);

    // One JSON object on one line, without a line end, written by
    // JsonWriter: UTF-8 text as it is, anything else kept in "bytes_hex".
    static std::string toJsonLine(const std::string& type, const Fields& fields, double time);

private:
    static EventLog& current();
    Sink m_sink;
};

}  // namespace engine
