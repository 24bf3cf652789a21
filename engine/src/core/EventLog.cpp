/*
 * Passes events, with their fields and the director's total time, to a single sink, and can turn
 * such an event into one line of JSON. With no sink set, record() returns at once and the event is
 * dropped. toJsonLine() needs no sink or context: it works on its arguments alone, so a sink can
 * call it when it wants text.
 */
#include "engine/core/EventLog.h"

#include <cmath>
#include <cstdio>

#include "engine/core/EngineContext.h"
#include "engine/core/JsonWriter.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

void writeValue(JsonWriter& out, const Value& v) {
    switch (v.getType()) {
    case Value::Type::None: out.null(); break;
    case Value::Type::Bool: out.boolean(v.asBool()); break;
    case Value::Type::Int: out.numberText(v.asString()); break;
    case Value::Type::Float:
        // JSON has no infinities or NaN.
        if (std::isfinite(v.asFloat()))
            out.numberText(v.asString());
        else
            out.null();
        break;
    case Value::Type::String: out.string(v.asString()); break;
    case Value::Type::Vector:
        out.beginArray();
        // A list may hold further lists, hence the recursion.
        for (const Value& item : v.asValueVector()) writeValue(out, item);
        out.endArray();
        break;
    }
}

// Microsecond resolution, trailing zeros dropped: "0", "0.6", "2.016667".
std::string timeText(double t) {
    if (!std::isfinite(t)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // "2.000000" has become "2." by now and loses the point as well. The point also stops the loop
    // above, so "10.000000" ends as "10", not "1".
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative time such as -0.0000001 prints as "-0.000000" and gets here as "-0".
    if (s == "-0") s = "0";
    return s;
}
}  // namespace

EventLog& EventLog::current() { return EngineContext::current().events(); }

void EventLog::setSink(Sink s) { current().m_sink = std::move(s); }

bool EventLog::enabled() { return static_cast<bool>(current().m_sink); }

void EventLog::record(const std::string& type, const Fields& fields) {
    EventLog& log = current();
    if (!log.m_sink) return;
    log.m_sink(type, fields, Director::getInstance()->getTotalTime());
}

std::string EventLog::toJsonLine(const std::string& type, const Fields& fields, double time) {
    JsonWriter out;
    out.beginObject();
    out.key("t");
    out.numberText(timeText(time));
    out.key("type");
    out.string(type);
    for (const auto& field : fields) {
        out.key(field.first);
        writeValue(out, field.second);
    }
    out.endObject();
    return out.take();
}

}  // namespace engine
