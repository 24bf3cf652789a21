/*
 * Builds JSON text piece by piece in one string, with a stack of levels for the objects and lists
 * still open. A level knows whether a comma is due and which key or index it has reached. A string
 * value that is not valid UTF-8 is written with replacement characters, and its exact bytes go as
 * hex into a "bytes_hex" member at the end of the innermost object. Calls must nest: a begin needs
 * its matching end, and inside an object key() comes before the value.
 */
#include "engine/core/JsonWriter.h"

#include "text/Utf8.h"

namespace engine {

namespace {

// Length of the valid UTF-8 character at s[i], or 0 when it is not one.
size_t validCharLength(std::string_view s, size_t i) {
    const text::Utf8Char ch = text::decodeUtf8(s, i);
    // A malformed byte decodes to U+FFFD with length 1, while a real U+FFFD in the text takes
    // three bytes and so passes as valid.
    return ch.codePoint == 0xFFFD && ch.length == 1 ? 0 : ch.length;
}

}  // namespace

std::string JsonWriter::quoted(std::string_view bytes, bool* valid) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    bool allValid = true;
    for (size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const size_t n = validCharLength(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            allValid = false;
            // Steps over one byte only, so that a good character right after a bad byte survives.
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(bytes.data() + i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        i += n;
    }
    out += '"';
    if (valid) *valid = allValid;
    return out;
}

std::string JsonWriter::hex(std::string_view bytes) {
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

void JsonWriter::beforeValue() {
    if (m_levels.empty()) return;
    Level& level = m_levels.back();
    if (level.object) return;  // key() wrote the separator
    if (!level.first) m_out += ',';
    level.first = false;
}

std::string JsonWriter::pathOfValue() const {
    // From the innermost object outwards through the lists inside it.
    std::string suffix;
    for (size_t i = m_levels.size(); i > 0; --i) {
        const Level& level = m_levels[i - 1];
        if (level.object) return level.key + suffix;
        // For the second entry of a list under the key "names" this gives "[1]", and the object
        // outside it then makes "names[1]".
        suffix = "[" + std::to_string(level.index) + "]" + suffix;
    }
    return suffix;
}

void JsonWriter::beginObject() {
    beforeValue();
    m_out += '{';
    m_levels.emplace_back(true);
}

void JsonWriter::endObject() {
    // Moved out and popped first, so that the check at the end looks at the level around this
    // object.
    Level level = std::move(m_levels.back());
    m_levels.pop_back();
    // If the value of "name" held the bytes 61 ff, the object ends with
    // "bytes_hex":{"name":"61ff"}.
    if (!level.badStrings.empty()) {
        m_out += level.first ? "" : ",";
        m_out += "\"bytes_hex\":{";
        bool first = true;
        for (const auto& bad : level.badStrings) {
            if (!first) m_out += ',';
            first = false;
            m_out += quoted(bad.first);
            m_out += ':';
            m_out += '"' + bad.second + '"';
        }
        m_out += '}';
    }
    m_out += '}';
    // In a list, the index moves on once an entry is complete. Each method that finishes a value
    // has to do this, or later paths would name the wrong entry.
    if (!m_levels.empty() && !m_levels.back().object) ++m_levels.back().index;
}

void JsonWriter::beginArray() {
    beforeValue();
    m_out += '[';
    m_levels.emplace_back(false);
}

void JsonWriter::endArray() {
    m_levels.pop_back();
    m_out += ']';
    if (!m_levels.empty() && !m_levels.back().object) ++m_levels.back().index;
}

void JsonWriter::key(std::string_view name) {
    Level& level = m_levels.back();
    if (!level.first) m_out += ',';
    level.first = false;
    level.key.assign(name.data(), name.size());
    m_out += quoted(name);
    m_out += ':';
}

void JsonWriter::string(std::string_view bytes) {
    beforeValue();
    bool valid = true;
    m_out += quoted(bytes, &valid);
    if (!valid) {
        // Kept by the innermost object around it.
        for (size_t i = m_levels.size(); i > 0; --i)
            if (m_levels[i - 1].object) {
                // Done before the index moves on below, so the path still names this string.
                m_levels[i - 1].badStrings.emplace_back(pathOfValue(), hex(bytes));
                break;
            }
    }
    if (!m_levels.empty() && !m_levels.back().object) ++m_levels.back().index;
}

void JsonWriter::number(long long v) { numberText(std::to_string(v)); }

// The text goes out unquoted and unchecked, so the caller must pass a valid JSON number or
// literal.
void JsonWriter::numberText(std::string_view text) {
    beforeValue();
    if (text.empty())
        m_out += "null";
    else
        m_out.append(text.data(), text.size());
    if (!m_levels.empty() && !m_levels.back().object) ++m_levels.back().index;
}

void JsonWriter::boolean(bool v) { numberText(v ? "true" : "false"); }

void JsonWriter::null() { numberText("null"); }

}  // namespace engine
