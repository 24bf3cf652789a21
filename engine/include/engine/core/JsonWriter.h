#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Builds JSON text, compact, into a string. Strings that are valid UTF-8 are
// written as they are (with the escapes JSON needs); in one that is not,
// each byte that does not belong to a valid character is written as U+FFFD,
// and the object that holds it gets one extra member, "bytes_hex", mapping
// the member's name ("name", or "name[i]" for an item of a list) to all of
// its bytes in lowercase hex, so nothing of what was there is lost.
//
// Calls must nest properly: key() before each value inside an object.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void string(std::string_view bytes);
    void number(long long v);
    // Already formatted as a JSON number by the caller; null when empty.
    void numberText(std::string_view text);
    void boolean(bool v);
    void null();

    const std::string& text() const { return m_out; }
    std::string take() { return std::move(m_out); }

    // The bytes as one JSON string literal, quotes included, bad bytes as
    // U+FFFD; valid tells whether they were valid UTF-8.
    static std::string quoted(std::string_view bytes, bool* valid = nullptr);
    static std::string hex(std::string_view bytes);

private:
    struct Level {
        explicit Level(bool isObject) : object(isObject) {}
        bool object;
        bool first = true;
        std::string key;     // of the value being written, inside an object
        size_t index = 0;    // of the next item, inside a list
        std::vector<std::pair<std::string, std::string>> badStrings;  // objects only
    };
    void beforeValue();
    // Where the value being written sits, as the enclosing object names it.
    std::string pathOfValue() const;

    std::string m_out;
    std::vector<Level> m_levels;
};

}  // namespace engine
