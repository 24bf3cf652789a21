#include "app/Encription.h"

#include "BuildSettings.h"
#include "engine/files/Settings.h"

std::string Encription::xorEncode(std::string key, std::string text) {
    // The key repeats from its first byte; an empty key leaves the text as is
    // rather than dividing by zero.
    if (key.empty()) return text;
    std::string result = text;
    size_t j = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        result[i] = static_cast<char>(text[i] ^ key[j]);
        j = (j + 1) % key.size();
    }
    return result;
}

void Encription::setValue(std::string key, const engine::Value& value) {
    auto* store = engine::Settings::getInstance();
    store->setString(key, xorEncode(key, value.asString()));
    store->flush();
}

engine::Value Encription::getValue(std::string key, const engine::Value& defaultValue) {
    const std::string stored = engine::Settings::getInstance()->getString(key, "");
    if (stored.empty()) return defaultValue;
    return engine::Value(xorEncode(key, stored));
}

const char* Encription::bestScoreKey() { return settings::kBestScoreKey; }
