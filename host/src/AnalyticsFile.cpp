#include "AnalyticsFile.h"

#include <cstdio>

#include "LocalTime.h"
#include "engine/SafeFiles.h"

namespace host {
namespace {

// JSON string with UTF-8 kept as it is (the file is for people and tools
// that read UTF-8); only quotes, backslashes and control bytes are escaped.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

}  // namespace

AnalyticsFile::AnalyticsFile(std::string path) : m_path(std::move(path)) {}

void AnalyticsFile::screen(const std::string& name) const {
    append("\"type\":\"screen\",\"name\":" + jsonText(name));
}

void AnalyticsFile::event(const std::string& category, const std::string& action, const std::string& label) const {
    append("\"type\":\"event\",\"category\":" + jsonText(category) + ",\"action\":" + jsonText(action) +
           ",\"label\":" + jsonText(label));
}

void AnalyticsFile::append(const std::string& fields) const {
    // One whole line or none: a full disk never leaves half a line. A line
    // that cannot be written is dropped; analytics never stop the game.
    engine::safefiles::appendToFile(m_path, "{\"time\":" + jsonText(localTime("%Y-%m-%dT%H:%M:%S")) + "," + fields + "}\n");
}

}  // namespace host
