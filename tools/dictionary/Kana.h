#pragma once
#include <string>

// Readings in the word lists are katakana; the game's kana rules want hiragana.
namespace Kana {

// Turns a reading made only of kana (katakana ァ..ヶ, hiragana ぁ..ゖ) and the
// prolonged sound mark ー into hiragana, ー kept as it is. Returns false, and
// leaves `hiragana` unspecified, for an empty reading or one holding anything
// else (kanji, Latin, punctuation, ヷ..ヺ which have no hiragana, broken UTF-8).
bool toHiragana(const std::string& reading, std::string& hiragana);

// The katakana spelling of a reading that toHiragana produced.
std::string toKatakana(const std::string& hiragana);

} // namespace Kana
