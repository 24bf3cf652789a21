#pragma once
#include <list>
#include <string>

// Fixed texts by key from "Localizable.strings" (found through the search
// paths, so the language folder chosen at start-up decides the language).
// The returned characters belong to the cache and stay valid for the run
// (the engine context's life).
const char* LocalizedString(const char* key, const char* defaultValue);
// The value with every backslash-n turned into a line feed; "" when missing.
std::string LocalizedString(const char* key);

std::list<std::string> split(std::string text, std::string delimiters);
std::string trim(const std::string& text, const char* characters);
