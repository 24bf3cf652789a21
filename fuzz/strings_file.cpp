// Localizable.strings as it comes from disk: the text lookups, and the split
// and trim that cut the file into entries.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "app/LocalizedString.h"
#include "engine/files/Files.h"

namespace {

const char* const kTrimCharacters = " \t\v\r\n\"'";
const char* const kMissing = "\x01missing";

bool isTrimByte(char c) { return c != '\0' && std::strchr(kTrimCharacters, c) != nullptr; }

// Pieces never hold a delimiter and never start or end with a trim character.
void checkPieces(const std::list<std::string>& pieces, const char* delimiters) {
    for (const std::string& piece : pieces) {
        FUZZ_CHECK(piece.find_first_of(delimiters) == std::string::npos);
        FUZZ_CHECK(piece.empty() || (!isTrimByte(piece.front()) && !isTrimByte(piece.back())));
    }
}

std::string withLineBreaks(std::string text) {
    for (auto at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::writeFile(fuzz::scratchDirectory() + "Localizable.strings", text);
    // A run of its own for each input: the text caches start empty.
    engine::EngineContext context(GameApplication::engineConfig());
    engine::Files::getInstance()->setResourceRoot(fuzz::scratchDirectory());

    const std::list<std::string> entries = split(text, ";");
    checkPieces(entries, ";");
    std::set<std::string> seen;
    for (const std::string& entry : entries) {
        const std::list<std::string> parts = split(entry, "=");
        checkPieces(parts, "=");
        if (parts.size() < 2) continue;
        const std::string& key = parts.front();
        const std::string& value = *std::next(parts.begin());
        // Lookups take C strings; only the first entry of a key counts.
        if (key.find('\0') != std::string::npos || !seen.insert(key).second) continue;

        const char* raw = LocalizedString(key.c_str(), kMissing);
        FUZZ_CHECK(raw != kMissing);
        FUZZ_CHECK(std::strcmp(raw, value.c_str()) == 0);
        const std::string multiLine = LocalizedString(key.c_str());
        FUZZ_CHECK(multiLine == withLineBreaks(value));
        FUZZ_CHECK(multiLine.find("\\n") == std::string::npos);
    }
    // A key the file cannot hold (keys end at "=") is never found.
    FUZZ_CHECK(LocalizedString("=", kMissing) == kMissing);
    FUZZ_CHECK(LocalizedString("=").empty());
    return 0;
}
