#pragma once
#include <string>
#include <vector>

// One (name, reading) pair; `cost` is the word list's cost, lower for more
// common words, and decides the order of a name's readings.
struct DictionaryRow {
    std::string name;
    std::string furigana;
    int cost = 0;
};

struct DictionarySummary {
    size_t rows = 0;
    size_t names = 0;
};

// Writes the database at `path`: table word(name TEXT, furigana TEXT) with one
// row per distinct pair, each name's readings in rising cost, an index on
// name, and db_version holding 1. It is built in `path` + ".partial" and
// renamed over `path` only once complete and synced, so an interrupted or
// failed run leaves whatever was at `path` before. `rows` is consumed.
bool writeDictionary(const std::string& path, std::vector<DictionaryRow>& rows, DictionarySummary& summary,
                     std::string& error);
