#pragma once
#include <string>
#include <string_view>
#include <vector>

// The keyword answer: an RSS 1.0 (RDF) document, UTF-8, with one item per
// reading. Each item's reading stands in a <hatena:furigana> element on a
// line of its own, which is all a client needs to read.
namespace KeywordFeed {

// A word can go into the document: well-formed UTF-8 (no overlong forms, no
// surrogates) of characters that XML 1.0 allows.
bool isAcceptableWord(const std::string& word);

// The word with every byte that cannot start an acceptable character
// replaced by U+FFFD, so that a word no dictionary can hold still gets a
// well-formed (empty) answer.
std::string repaired(const std::string& word);

// Escapes the five markup characters, and tab, line feed and carriage return
// as character references, so every element stays on one line.
std::string xmlEscape(const std::string& text);
void appendXmlEscaped(std::string& out, std::string_view text);

// Every byte outside the URI unreserved set as %XX.
std::string percentEncode(const std::string& text);
// Every byte for which keep() is false as %XX.
std::string percentEncode(const std::string& text, bool (*keep)(unsigned char));
void appendPercentEncoded(std::string& out, std::string_view text, bool (*keep)(unsigned char));
// The URI unreserved set: letters, digits and "-._~".
bool isUnreserved(unsigned char c);

// `base` is the service's own address, "http://host:port", used for links.
std::string build(const std::string& base, const std::string& word, const std::vector<std::string>& readings);
// The same document appended to `doc`, without a copy of any reading.
void append(std::string& doc, std::string_view base, std::string_view word,
            const std::vector<std::string_view>& readings);

} // namespace KeywordFeed
