// Readings from the dictionary or the keyword service: cutting them into
// characters and the chain check on them.
//
// Input: the reading, optionally followed by a line feed and the stored tail.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "rules/KStringUtils.h"

namespace {

const char* const kSmallKana[] = {"ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "ゕ", "ゖ", "っ", "ゃ", "ゅ", "ょ", "ゎ"};
const char* const kVowelsAndLoss[] = {"あ", "い", "う", "え", "お", "ん"};

size_t leadLength(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

bool hasSmallKana(const std::string& text) {
    for (const char* small : kSmallKana)
        if (text.find(small) != std::string::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t lf = input.find('\n');
    const std::string reading = input.substr(0, lf);
    const std::string storedTail = lf == std::string::npos ? std::string() : input.substr(lf + 1);

    // Characters: in order, nothing lost or added, each as long as its lead
    // byte says except a last one cut short by the end of the text.
    const engine::ValueVector characters = KStringUtils::convertToValueVector(reading);
    std::string joined;
    bool complete = true;
    for (size_t i = 0; i < characters.size(); ++i) {
        const std::string c = characters[i].asString();
        FUZZ_CHECK(!c.empty());
        const size_t expected = leadLength(static_cast<unsigned char>(c[0]));
        if (i + 1 < characters.size()) FUZZ_CHECK(c.size() == expected);
        FUZZ_CHECK(c.size() <= expected);
        complete = complete && c.size() == expected;
        joined += c;
    }
    FUZZ_CHECK(joined == reading);

    const ChainResult result = checkChain(reading, storedTail);
    const bool headMatches =
        !characters.empty() && (storedTail.empty() || characters.front().asString() == storedTail);
    FUZZ_CHECK((result.kind == ChainResult::Kind::HeadMismatch) == !headMatches);
    if (result.kind == ChainResult::Kind::Loses) FUZZ_CHECK(result.tail == "ん");
    if (result.kind == ChainResult::Kind::Accepted) {
        FUZZ_CHECK(result.tail != "ん");
        // A tail is one character, never small, and a reading that begins with
        // it passes the next head check.
        FUZZ_CHECK(KStringUtils::convertToValueVector(result.tail).size() <= 1);
        if (characters.back().asString() != "゛") FUZZ_CHECK(!hasSmallKana(result.tail));
        if (complete && !result.tail.empty())
            FUZZ_CHECK(checkChain(result.tail + reading, result.tail).kind != ChainResult::Kind::HeadMismatch);
    }

    // After the prolonged mark only a vowel or the losing kana can come out.
    const std::string afterMark = KStringUtils::getWord("ー", storedTail);
    bool known = false;
    for (const char* kana : kVowelsAndLoss) known = known || afterMark == kana;
    FUZZ_CHECK(known);
    return 0;
}
