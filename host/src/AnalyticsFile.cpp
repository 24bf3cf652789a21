#include "AnalyticsFile.h"

#include <initializer_list>
#include <utility>

#include "LocalTime.h"
#include "engine/core/JsonWriter.h"
#include "engine/files/SafeFiles.h"

namespace host {
namespace {

using Fields = std::initializer_list<std::pair<const char*, const std::string*>>;

// One line: the local time, then the fields as strings.
std::string line(Fields fields) {
    engine::JsonWriter json;
    json.beginObject();
    json.key("time");
    json.string(localTime("%Y-%m-%dT%H:%M:%S"));
    for (const auto& field : fields) {
        json.key(field.first);
        json.string(*field.second);
    }
    json.endObject();
    return json.take() + "\n";
}

}  // namespace

AnalyticsFile::AnalyticsFile(std::string path) : m_path(std::move(path)) {}

void AnalyticsFile::screen(const std::string& name) const {
    const std::string type = "screen";
    append(line({{"type", &type}, {"name", &name}}));
}

void AnalyticsFile::event(const std::string& category, const std::string& action, const std::string& label) const {
    const std::string type = "event";
    append(line({{"type", &type}, {"category", &category}, {"action", &action}, {"label", &label}}));
}

void AnalyticsFile::append(const std::string& text) const {
    // One whole line or none: a full disk never leaves half a line. A line
    // that cannot be written is dropped; analytics never stop the game.
    engine::safefiles::appendToFile(m_path, text);
}

}  // namespace host
