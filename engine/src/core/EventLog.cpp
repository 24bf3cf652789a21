#include "engine/EventLog.h"

#include <cmath>
#include <cstdio>

#include "engine/Director.h"
#include "engine/EngineContext.h"

namespace engine {

namespace {

void appendValue(std::string& out, const Value& v) {
    switch (v.getType()) {
    case Value::Type::None: out += "null"; break;
    case Value::Type::Bool: out += v.asBool() ? "true" : "false"; break;
    case Value::Type::Int: out += v.asString(); break;
    case Value::Type::Float:
        // JSON has no infinities or NaN.
        out += std::isfinite(v.asFloat()) ? v.asString() : "null";
        break;
    case Value::Type::String: out += EventLog::jsonString(v.asString()); break;
    case Value::Type::Vector: {
        out += '[';
        bool first = true;
        for (const Value& item : v.asValueVector()) {
            if (!first) out += ',';
            first = false;
            appendValue(out, item);
        }
        out += ']';
        break;
    }
    }
}

// Microsecond resolution, trailing zeros dropped: "0", "0.6", "2.016667".
std::string timeText(double t) {
    if (!std::isfinite(t)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", t);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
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
    std::string out = "{\"t\":";
    out += timeText(time);
    out += ",\"type\":";
    out += jsonString(type);
    for (const auto& field : fields) {
        out += ',';
        out += jsonString(field.first);
        out += ':';
        appendValue(out, field.second);
    }
    out += '}';
    return out;
}

std::string EventLog::jsonString(const std::string& bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // Byte-wise on purpose: the log shows exactly the bytes the
            // program handled, valid UTF-8 or not.
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    out += '"';
    return out;
}

}  // namespace engine
