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

    // One JSON object on one line, without a line end. Strings are escaped so
    // that every byte that is not printable ASCII appears as \u00XX.
    static std::string toJsonLine(const std::string& type, const Fields& fields, double time);
    static std::string jsonString(const std::string& bytes);

private:
    static EventLog& current();
    Sink m_sink;
};

}  // namespace engine
