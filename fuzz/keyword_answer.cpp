// The keyword service's answer, as any server may send it: cutting the
// reading out of the body. The result must be what the regular expression
// start.*?end finds, markers removed, whichever way it is computed.
//
// Input: the body, with the game's markers. An input that begins with 0x01
// carries its own markers first: 0x01, two lengths (1 to 8 each), the start
// marker, the end marker, then the body. Such markers are plain text, as the
// game's are: a pattern of the fuzzer's making would only time the regular
// expression's backtracking.
#include <cstdint>
#include <regex>
#include <string>

#include "FuzzSupport.h"
#include "rules/KStringUtils.h"

namespace {

const char* const kStart = "<hatena:furigana>";
const char* const kEnd = "</hatena:furigana>";

// The regular expression recurses once per character of a line, so it is
// asked only about bodies short enough for the stack.
const size_t kReferenceLimit = 4096;

std::string reference(const std::string& text, const std::string& start, const std::string& end) {
    std::smatch match;
    try {
        const std::regex pattern(start + ".*?" + end, std::regex::ECMAScript);
        if (!std::regex_search(text, match, pattern)) return {};
    } catch (const std::regex_error&) {
        return {};
    }
    return KStringUtils::replace(KStringUtils::replace(match.str(0), start, ""), end, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string start = kStart, end = kEnd;
    if (size >= 3 && data[0] == 0x01) {
        const size_t startLength = data[1] % 8 + 1, endLength = data[2] % 8 + 1;
        if (size < 3 + startLength + endLength) return 0;
        // Markers are C strings: they end at a NUL.
        start = std::string(input.substr(3, startLength).c_str());
        end = std::string(input.substr(3 + startLength, endLength).c_str());
        input.erase(0, 3 + startLength + endLength);
        const char* const special = "\\^$.|?*+()[]{}";
        if (start.empty() || end.empty() || start.find_first_of(special) != std::string::npos ||
            end.find_first_of(special) != std::string::npos)
            return 0;
    }
    const std::string reading = KStringUtils::getScrapeing(input, start.c_str(), ".*?", end.c_str());
    if (input.size() <= kReferenceLimit) FUZZ_CHECK(reading == reference(input, start, end));
    // Whatever the body, the reading is a part of one of its lines.
    FUZZ_CHECK(reading.size() <= input.size());
    if (start == kStart) FUZZ_CHECK(reading.find_first_of("\r\n") == std::string::npos);
    return 0;
}
