// solochain-dictionary-builder: turns mecab-ipadic's word lists into the
// game's word dictionary, or into the keyword service's data.
//
//   solochain-dictionary-builder [--input DIR] --output FILE [--keywords]
//
// Game dictionary (default): the noun classes a fair game accepts, each word
// under its written form and its hiragana and katakana spellings.
// Keywords (--keywords): every noun, names of people, places and
// organisations included, under its written form only.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../common/ToolOptions.h"
#include "DictionaryWriter.h"
#include "Kana.h"
#include "WordListReader.h"

namespace {

constexpr const char* kDefaultInput = "/usr/share/mecab/dic/ipadic";

// Nouns a player can fairly chain with: common nouns, verbal nouns (勉強),
// adjectival stems (静か), adverbial nouns (今日), nai-adjective stems (仕方),
// and proper nouns that name places and things (東京, 富士山). Left out:
// pronouns, numbers, suffixes, dependent nouns and names of people and
// organisations.
bool isGameNoun(const WordEntry& e) {
    if (e.pos[0] != "名詞") return false;
    const std::string& kind = e.pos[1];
    if (kind == "一般" || kind == "サ変接続" || kind == "形容動詞語幹" || kind == "副詞可能" ||
        kind == "ナイ形容詞語幹")
        return true;
    if (kind == "固有名詞") return e.pos[2] == "地域" || e.pos[2] == "一般";
    return false;
}

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: solochain-dictionary-builder [--input DIR] --output FILE [--keywords]\n"
                 "  --input DIR   folder of mecab-ipadic word lists, EUC-JP *.csv (default %s)\n"
                 "  --output FILE database to write (replaced only when complete)\n"
                 "  --keywords    every noun under its written form, for the keyword service\n",
                 kDefaultInput);
}

} // namespace

int main(int argc, char** argv) {
    std::string input = kDefaultInput;
    std::string output;
    bool keywords = false;
    const int status = tooloptions::parse(argc, argv,
                                          {
                                              {"--input", [&](const char* v) { input = v; return true; }},
                                              {"--output", [&](const char* v) { output = v; return true; }},
                                              tooloptions::flag("--keywords", keywords),
                                          },
                                          usage);
    if (status >= 0) return status;
    if (output.empty()) {
        usage(stderr);
        return 2;
    }

    const auto started = std::chrono::steady_clock::now();
    std::vector<WordEntry> entries;
    WordListStats stats;
    std::string error;
    if (!readWordLists(input, entries, stats, error)) {
        std::fprintf(stderr,
                     "solochain-dictionary-builder: %s\n"
                     "  The word lists come from Debian's mecab-ipadic package: apt-get install mecab-ipadic\n",
                     error.c_str());
        return 1;
    }

    std::vector<DictionaryRow> rows;
    rows.reserve(entries.size() * (keywords ? 1 : 3));
    size_t skippedReadings = 0;
    std::string hiragana;
    for (auto& e : entries) {
        if (keywords ? e.pos[0] != "名詞" : !isGameNoun(e)) continue;
        if (!Kana::toHiragana(e.reading, hiragana)) {
            ++skippedReadings;
            continue;
        }
        rows.push_back({e.surface, hiragana, e.cost});
        if (!keywords) {
            rows.push_back({hiragana, hiragana, e.cost});
            rows.push_back({Kana::toKatakana(hiragana), hiragana, e.cost});
        }
    }
    entries.clear();
    entries.shrink_to_fit();

    DictionarySummary summary;
    if (!writeDictionary(output, rows, summary, error)) {
        std::fprintf(stderr, "solochain-dictionary-builder: %s\n", error.c_str());
        return 1;
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::printf("%s: %zu rows, %zu distinct words from %zu files (%zu lines; %zu malformed, %zu readings not kana "
                "skipped) in %lld ms\n",
                output.c_str(), summary.rows, summary.names, stats.files, stats.lines, stats.badLines,
                skippedReadings, static_cast<long long>(ms.count()));
    return 0;
}
