#include "app/StoredValueMerge.h"

#include <algorithm>
#include <climits>
#include <string>

#include "app/Encription.h"
#include "engine/core/Value.h"
#include "engine/files/Settings.h"

namespace {

long long number(const std::string& text) { return engine::Value(text).asInt(); }

// Both games' finished games on top of the count they both started from.
std::string addCounts(const std::string& base, const std::string& mine, const std::string& theirs) {
    const long long sum = number(theirs) + (number(mine) - number(base));
    return std::to_string(std::clamp<long long>(sum, 0, INT_MAX));
}

// The scrambled text of the larger best score, as it was stored.
std::string largerBest(const std::string&, const std::string& mine, const std::string& theirs) {
    const std::string key = Encription::bestScoreKey();
    return number(Encription::xorEncode(key, theirs)) > number(Encription::xorEncode(key, mine)) ? theirs : mine;
}

}  // namespace

void StoredValueMerge::install() {
    auto* store = engine::Settings::getInstance();
    store->setMergeRule(USER_DEFAULT_CLEAR_COUNT, addCounts);
    store->setMergeRule(Encription::bestScoreKey(), largerBest);
}
