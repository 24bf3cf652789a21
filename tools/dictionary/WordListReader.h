#pragma once
#include <string>
#include <vector>

// One line of a mecab-ipadic word list: surface, left id, right id, cost,
// four part-of-speech fields, conjugation type and form, base form, reading
// (katakana), pronunciation. Only the fields the builder uses are kept.
struct WordEntry {
    std::string surface;
    std::string pos[4];
    std::string reading;
    int cost = 0;
};

struct WordListStats {
    size_t files = 0;
    size_t lines = 0;
    size_t badLines = 0; // too few fields or bytes that are not EUC-JP
};

// Reads every *.csv file of `folder` (EUC-JP, one entry a line) in name order
// and appends its entries, in UTF-8, to `out`. Fails when the folder cannot be
// read, holds no word list, or a file cannot be read.
bool readWordLists(const std::string& folder, std::vector<WordEntry>& out, WordListStats& stats,
                   std::string& error);

// Converts EUC-JP text to UTF-8. A line holding a byte sequence that is not
// EUC-JP is dropped whole and counted in `droppedLines`.
std::string eucJpToUtf8(const std::string& text, size_t& droppedLines);
