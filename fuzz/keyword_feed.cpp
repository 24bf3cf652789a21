// The keyword service's side of a request: whether a word from the query is
// taken, and the answer built for it. The answer must be well-formed XML that
// gives back the word and every reading, and the game must cut the first
// reading out of it on one line.
//
// Input: the word, then each reading, separated by NUL bytes.
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "KeywordFeed.h"
#include "rules/KStringUtils.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        FUZZ_CHECK(i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0);
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    const std::string word = pieces.front();

    const std::string encoded = KeywordFeed::percentEncode(word);
    FUZZ_CHECK(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%") ==
               std::string::npos);
    FUZZ_CHECK(percentDecode(encoded) == word);

    if (!KeywordFeed::isAcceptableWord(word)) return 0;
    std::vector<std::string> readings;
    for (size_t i = 1; i < pieces.size(); ++i)
        if (KeywordFeed::isAcceptableWord(pieces[i])) readings.push_back(pieces[i]);

    const std::string feed = KeywordFeed::build("http://127.0.0.1:8690", word, readings);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(feed.data(), feed.size(), pugi::parse_default | pugi::parse_ws_pcdata);
    FUZZ_CHECK(parsed);
    const pugi::xml_node root = doc.child("rdf:RDF");
    FUZZ_CHECK(word == root.child("channel").child_value("title"));
    size_t count = 0;
    for (pugi::xml_node item = root.child("item"); item; item = item.next_sibling("item"), ++count) {
        FUZZ_CHECK(count < readings.size());
        FUZZ_CHECK(readings[count] == item.child_value("hatena:furigana"));
        FUZZ_CHECK(word == item.child_value("title"));
    }
    FUZZ_CHECK(count == readings.size());

    // What the game reads: the first element, escaped as sent.
    const std::string first = KStringUtils::getScrapeing(feed, "<hatena:furigana>", ".*?", "</hatena:furigana>");
    FUZZ_CHECK(first == (readings.empty() ? std::string() : KeywordFeed::xmlEscape(readings.front())));
    return 0;
}
