#include "rules/KStringUtils.h"

#include <regex>
#include <sstream>
#include <utility>

namespace {

const char* const kProlongedMark = "ー";
const char* const kVoicedMark = "゛";
const char* const kLosingKana = "ん";

const std::pair<const char*, const char*> kSmallKana[] = {
    {"ぁ", "あ"}, {"ぃ", "い"}, {"ぅ", "う"}, {"ぇ", "え"}, {"ぉ", "お"}, {"ゕ", "か"},
    {"ゖ", "け"}, {"っ", "つ"}, {"ゃ", "や"}, {"ゅ", "ゆ"}, {"ょ", "よ"}, {"ゎ", "わ"},
};

struct VowelRow {
    const char* vowel;
    const char* kana[15];
};

// Tried in this order; rows of 14 end with a null.
const VowelRow kVowelRows[] = {
    {"あ", {"あ", "か", "が", "さ", "ざ", "た", "だ", "な", "は", "ば", "ぱ", "ま", "や", "ら", "わ"}},
    {"い", {"い", "き", "ぎ", "し", "じ", "ち", "ぢ", "に", "ひ", "び", "ぴ", "み", "り", "ゐ", nullptr}},
    {"う", {"う", "く", "ぐ", "す", "ず", "つ", "づ", "ぬ", "ふ", "ぶ", "ぷ", "む", "ゆ", "る", nullptr}},
    {"え", {"え", "け", "げ", "せ", "ぜ", "て", "で", "ね", "へ", "べ", "ぺ", "め", "れ", "ゑ", nullptr}},
    {"お", {"お", "こ", "ご", "そ", "ぞ", "と", "ど", "の", "ほ", "ぼ", "ぽ", "も", "よ", "ろ", "を"}},
};

std::string toFullSize(std::string kana) {
    for (const auto& pair : kSmallKana) kana = KStringUtils::replace(kana, pair.first, pair.second);
    return kana;
}

size_t characterLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace

std::string KStringUtils::getWord(std::string lastKana, std::string previousKana) {
    if (lastKana == kVoicedMark) return previousKana;
    if (lastKana != kProlongedMark) return toFullSize(lastKana);
    // The prolonged mark stands for the vowel of the kana before it.
    const std::string before = toFullSize(previousKana);
    for (const auto& row : kVowelRows)
        for (const char* kana : row.kana)
            if (kana && before == kana) return row.vowel;
    return kLosingKana;
}

std::string KStringUtils::replace(std::string text, std::string from, std::string to) {
    if (from.empty()) return text;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

namespace {

// True when the text matches itself as an ECMAScript pattern and holds no line break.
bool isPlainLiteral(const std::string& text) {
    return !text.empty() && text.find_first_of("\\^$.|?*+()[]{}\n\r") == std::string::npos;
}

// The first match of literal start, the shortest run without a line break,
// literal end: what the pattern start.*?end finds, without the regex
// engine's recursion, which overflows the stack on a long line.
// Linear in the text, so that an answer full of start markers cannot stall
// the main thread: the end marker found for one start serves every later start
// before it, and once a start fails on its line every later start on that line
// fails too (their first end marker lies no earlier), so the search resumes on
// the next line.
bool findShortestOnOneLine(const std::string& text, const std::string& start, const std::string& end,
                           std::string& matched) {
    size_t close = 0;
    bool closeKnown = false;
    for (size_t at = text.find(start); at != std::string::npos;) {
        const size_t bodyFrom = at + start.size();
        if (!closeKnown || close < bodyFrom) {
            close = text.find(end, bodyFrom);
            closeKnown = true;
        }
        if (close == std::string::npos) return false;  // no end marker after here at all
        const size_t lineEnd = text.find_first_of("\n\r", bodyFrom);
        if (lineEnd == std::string::npos || close + end.size() <= lineEnd) {
            matched = text.substr(at, close + end.size() - at);
            return true;
        }
        at = text.find(start, lineEnd + 1);
    }
    return false;
}

}  // namespace

std::string KStringUtils::getScrapeing(const std::string& text, const char* start, const char* middle,
                                       const char* end) {
    std::string matched;
    if (std::string(middle) == ".*?" && isPlainLiteral(start) && isPlainLiteral(end)) {
        if (!findShortestOnOneLine(text, start, end, matched)) return {};
    } else {
        std::smatch match;
        try {
            // The markers are pattern text as they stand, not escaped.
            const std::regex pattern(std::string(start) + middle + end, std::regex::ECMAScript);
            if (!std::regex_search(text, match, pattern)) return {};
        } catch (const std::regex_error&) {
            return {};
        }
        matched = match.str(0);
    }
    return replace(replace(matched, start, ""), end, "");
}

engine::ValueVector KStringUtils::convertToValueVector(std::string text) {
    engine::ValueVector characters;
    for (size_t at = 0; at < text.size();) {
        // Continuation bytes are not checked; a cut-short character keeps what is left.
        const size_t length = characterLength(static_cast<unsigned char>(text[at]));
        characters.emplace_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

std::list<std::string> KStringUtils::split(const std::string& text, char delimiter, std::list<std::string>& items) {
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) items.push_back(piece);
    return items;
}

std::list<std::string> KStringUtils::split(const std::string& text, char delimiter) {
    std::list<std::string> items;
    split(text, delimiter, items);
    return items;
}

std::string KStringUtils::getItemTitle(std::string title, int count) {
    if (count <= 0) return title;
    // As printf's "%s" would: the title up to its first NUL.
    return std::string(title.c_str()) + " + " + std::to_string(count);
}

std::string KStringUtils::getStageTitleName(int, int, std::string text) { return std::string(text.c_str()); }

ChainResult checkChain(const std::string& reading, const std::string& storedTail) {
    const engine::ValueVector characters = KStringUtils::convertToValueVector(reading);
    if (characters.empty()) return {ChainResult::Kind::HeadMismatch, {}};
    // The head is compared as typed: a small kana is not made full size here.
    if (!storedTail.empty() && characters.front().asString() != storedTail)
        return {ChainResult::Kind::HeadMismatch, {}};

    std::string previous;
    if (characters.size() > 1) {
        // The last kana before a run of prolonged marks; the first character
        // when the marks reach back to it.
        previous = characters.front().asString();
        for (size_t i = characters.size() - 1; i-- > 0;) {
            if (characters[i].asString() != kProlongedMark) {
                previous = characters[i].asString();
                break;
            }
        }
    }
    const std::string tail = KStringUtils::getWord(characters.back().asString(), previous);
    if (tail == kLosingKana) return {ChainResult::Kind::Loses, tail};
    return {ChainResult::Kind::Accepted, tail};
}
