#pragma once
#include <string>

#include "engine/core/Value.h"

// Settings keys (the complete set; the best-score key is a build setting).
#define USER_DEFAULT_IS_MUSIC "USER_DEFAULT_IS_MUSIC"
#define USER_DEFAULT_IS_FIRST_GAME "USER_DEFAULT_IS_FIRST_GAME"
#define USER_DEFAULT_CLEAR_COUNT "USER_DEFAULT_CLEAR_COUNT"

// Values stored XORed with their own settings key.
class Encription {
public:
    static std::string xorEncode(std::string key, std::string text);
    static void setValue(std::string key, const engine::Value& value);
    static engine::Value getValue(std::string key, const engine::Value& defaultValue);
    // The best score's settings key.
    static const char* bestScoreKey();
};
