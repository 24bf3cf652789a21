#pragma once
#include <list>
#include <string>

#include "engine/core/Value.h"

class KStringUtils {
public:
    // The kana the next word must begin with, from the last character of a
    // reading and the character before it (see the chain check).
    static std::string getWord(std::string lastKana, std::string previousKana);
    static std::string replace(std::string text, std::string from, std::string to);
    static std::string getScrapeing(const std::string& text, const char* start, const char* middle, const char* end);
    // One string value per UTF-8 character, cut by the lead byte.
    static engine::ValueVector convertToValueVector(std::string text);
    static std::list<std::string> split(const std::string& text, char delimiter, std::list<std::string>& items);
    static std::list<std::string> split(const std::string& text, char delimiter);
    static std::string getItemTitle(std::string title, int count);
    static std::string getStageTitleName(int, int, std::string text);
};

// Outcome of the chain check for one reading.
struct ChainResult {
    enum class Kind { HeadMismatch, Loses, Accepted } kind;
    std::string tail;  // the new tail when accepted ("ん" when it loses)
};
// The chain check: head against the stored tail, then the tail by getWord.
// An empty reading counts as a head mismatch.
ChainResult checkChain(const std::string& reading, const std::string& storedTail);
