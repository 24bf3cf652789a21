#include "app/LocalizedString.h"

#include <map>

#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"

namespace {

// Blanks, line breaks and both quote marks: what surrounds keys and values.
const char* const kTrimCharacters = " \t\v\r\n\"'";

using TextCache = std::map<std::string, std::string>;

// Each overload fills its own cache, independently of the other; both last
// as long as the engine context.
struct TextCaches {
    TextCache raw, multiLine;
};

TextCaches& caches() { return engine::EngineContext::current().singleton<TextCaches>(); }

TextCache& rawCache() { return caches().raw; }

TextCache& multiLineCache() { return caches().multiLine; }

// Fills cache from "Localizable.strings" if it is still empty. A missing or
// empty file leaves it empty, so the next call tries again.
void loadIfEmpty(TextCache& cache) {
    if (!cache.empty()) return;
    auto* files = engine::Files::getInstance();
    const std::string path = files->findFile("Localizable.strings");
    if (path.empty()) return;
    const std::string contents = files->readBytes(path);
    if (contents.empty()) return;
    for (const std::string& entry : split(contents, ";")) {
        std::list<std::string> parts = split(entry, "=");
        if (parts.size() < 2) continue;
        auto part = parts.begin();
        const std::string& key = *part++;
        const std::string& value = *part;
        cache.emplace(key, value);  // the first entry of a key wins
    }
}

}  // namespace

const char* LocalizedString(const char* key, const char* defaultValue) {
    TextCache& cache = rawCache();
    loadIfEmpty(cache);
    auto it = cache.find(key);
    return it == cache.end() ? defaultValue : it->second.c_str();
}

std::string LocalizedString(const char* key) {
    TextCache& cache = multiLineCache();
    loadIfEmpty(cache);
    auto it = cache.find(key);
    if (it == cache.end()) return {};
    std::string text = it->second;
    for (auto at = text.find("\\n"); at != std::string::npos; at = text.find("\\n")) text.replace(at, 2, "\n");
    return text;
}

std::list<std::string> split(std::string text, std::string delimiters) {
    std::list<std::string> pieces;
    // One delimiter (as the strings file has) is looked for a block at a time.
    auto next = [&](size_t from) {
        return delimiters.size() == 1 ? text.find(delimiters[0], from) : text.find_first_of(delimiters, from);
    };
    size_t start = 0;
    for (auto at = next(0); at != std::string::npos; at = next(start)) {
        // Leading and doubled delimiters give no piece.
        if (at > start) pieces.push_back(trim(text.substr(start, at - start), kTrimCharacters));
        start = at + 1;
    }
    if (start < text.size()) pieces.push_back(trim(text.substr(start), kTrimCharacters));
    return pieces;
}

std::string trim(const std::string& text, const char* characters) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}
