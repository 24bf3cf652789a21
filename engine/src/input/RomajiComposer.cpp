/*
 * Turns Latin letters typed one at a time into hiragana, holding back in m_pending those that do
 * not yet settle a syllable. feed adds a character and returns the text that has become final,
 * flush gives out what is left when input ends, and backspace takes back a pending letter. Callers
 * have to join the returned pieces in order, as convert does. A single constant table serves every
 * composer: its keys tell what is complete, its prefixes what must wait.
 */
#include "engine/input/RomajiComposer.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace engine {

namespace {

// Both containers hold views, so the text behind them must outlive the table; the string literals
// in table() last as long as the program.
struct Table {
    std::unordered_map<std::string_view, std::string_view> kana;
    // Every proper prefix of a key: a pending text in here may still become a kana.
    std::unordered_set<std::string_view> prefixes;
};

// Key-by-key romaji as the common input methods take it. ti/tu give ち/つ and
// si/zi/di/du the kunrei forms, so both spellings of a syllable work.
const Table& table() {
    // Built on the first call only; C++ makes the initialization of a local static safe between
    // threads.
    static const Table t = [] {
        // No key may be the beginning of another: feed takes a complete key at once, so the longer
        // one could never be reached. That is why a single "n" is missing here and is settled by
        // feed and flush.
        static const char* const pairs[][2] = {
            {"a", "あ"}, {"i", "い"}, {"u", "う"}, {"e", "え"}, {"o", "お"},
            {"ka", "か"}, {"ki", "き"}, {"ku", "く"}, {"ke", "け"}, {"ko", "こ"},
            {"kya", "きゃ"}, {"kyi", "きぃ"}, {"kyu", "きゅ"}, {"kye", "きぇ"}, {"kyo", "きょ"},
            {"kwa", "くぁ"},
            {"ca", "か"}, {"ci", "し"}, {"cu", "く"}, {"ce", "せ"}, {"co", "こ"},
            {"qa", "くぁ"}, {"qi", "くぃ"}, {"qu", "く"}, {"qe", "くぇ"}, {"qo", "くぉ"},
            {"sa", "さ"}, {"si", "し"}, {"su", "す"}, {"se", "せ"}, {"so", "そ"},
            {"shi", "し"}, {"sha", "しゃ"}, {"shu", "しゅ"}, {"she", "しぇ"}, {"sho", "しょ"},
            {"sya", "しゃ"}, {"syi", "しぃ"}, {"syu", "しゅ"}, {"sye", "しぇ"}, {"syo", "しょ"},
            {"ta", "た"}, {"ti", "ち"}, {"tu", "つ"}, {"te", "て"}, {"to", "と"},
            {"chi", "ち"}, {"cha", "ちゃ"}, {"chu", "ちゅ"}, {"che", "ちぇ"}, {"cho", "ちょ"},
            {"tya", "ちゃ"}, {"tyi", "ちぃ"}, {"tyu", "ちゅ"}, {"tye", "ちぇ"}, {"tyo", "ちょ"},
            {"cya", "ちゃ"}, {"cyi", "ちぃ"}, {"cyu", "ちゅ"}, {"cye", "ちぇ"}, {"cyo", "ちょ"},
            {"tsu", "つ"}, {"tsa", "つぁ"}, {"tsi", "つぃ"}, {"tse", "つぇ"}, {"tso", "つぉ"},
            {"tha", "てゃ"}, {"thi", "てぃ"}, {"thu", "てゅ"}, {"the", "てぇ"}, {"tho", "てょ"},
            {"twu", "とぅ"},
            {"na", "な"}, {"ni", "に"}, {"nu", "ぬ"}, {"ne", "ね"}, {"no", "の"},
            {"nya", "にゃ"}, {"nyi", "にぃ"}, {"nyu", "にゅ"}, {"nye", "にぇ"}, {"nyo", "にょ"},
            {"nn", "ん"}, {"n'", "ん"}, {"xn", "ん"},
            {"ha", "は"}, {"hi", "ひ"}, {"hu", "ふ"}, {"he", "へ"}, {"ho", "ほ"},
            {"hya", "ひゃ"}, {"hyi", "ひぃ"}, {"hyu", "ひゅ"}, {"hye", "ひぇ"}, {"hyo", "ひょ"},
            {"fu", "ふ"}, {"fa", "ふぁ"}, {"fi", "ふぃ"}, {"fe", "ふぇ"}, {"fo", "ふぉ"},
            {"fya", "ふゃ"}, {"fyu", "ふゅ"}, {"fyo", "ふょ"},
            {"ma", "ま"}, {"mi", "み"}, {"mu", "む"}, {"me", "め"}, {"mo", "も"},
            {"mya", "みゃ"}, {"myi", "みぃ"}, {"myu", "みゅ"}, {"mye", "みぇ"}, {"myo", "みょ"},
            {"ya", "や"}, {"yi", "い"}, {"yu", "ゆ"}, {"ye", "いぇ"}, {"yo", "よ"},
            {"ra", "ら"}, {"ri", "り"}, {"ru", "る"}, {"re", "れ"}, {"ro", "ろ"},
            {"rya", "りゃ"}, {"ryi", "りぃ"}, {"ryu", "りゅ"}, {"rye", "りぇ"}, {"ryo", "りょ"},
            {"wa", "わ"}, {"wi", "うぃ"}, {"wu", "う"}, {"we", "うぇ"}, {"wo", "を"},
            {"wha", "うぁ"}, {"whi", "うぃ"}, {"whu", "う"}, {"whe", "うぇ"}, {"who", "うぉ"},
            {"wyi", "ゐ"}, {"wye", "ゑ"},
            {"ga", "が"}, {"gi", "ぎ"}, {"gu", "ぐ"}, {"ge", "げ"}, {"go", "ご"},
            {"gya", "ぎゃ"}, {"gyi", "ぎぃ"}, {"gyu", "ぎゅ"}, {"gye", "ぎぇ"}, {"gyo", "ぎょ"},
            {"gwa", "ぐぁ"},
            {"za", "ざ"}, {"zi", "じ"}, {"zu", "ず"}, {"ze", "ぜ"}, {"zo", "ぞ"},
            {"zya", "じゃ"}, {"zyi", "じぃ"}, {"zyu", "じゅ"}, {"zye", "じぇ"}, {"zyo", "じょ"},
            {"ja", "じゃ"}, {"ji", "じ"}, {"ju", "じゅ"}, {"je", "じぇ"}, {"jo", "じょ"},
            {"jya", "じゃ"}, {"jyi", "じぃ"}, {"jyu", "じゅ"}, {"jye", "じぇ"}, {"jyo", "じょ"},
            {"da", "だ"}, {"di", "ぢ"}, {"du", "づ"}, {"de", "で"}, {"do", "ど"},
            {"dya", "ぢゃ"}, {"dyi", "ぢぃ"}, {"dyu", "ぢゅ"}, {"dye", "ぢぇ"}, {"dyo", "ぢょ"},
            {"dha", "でゃ"}, {"dhi", "でぃ"}, {"dhu", "でゅ"}, {"dhe", "でぇ"}, {"dho", "でょ"},
            {"dwu", "どぅ"},
            {"ba", "ば"}, {"bi", "び"}, {"bu", "ぶ"}, {"be", "べ"}, {"bo", "ぼ"},
            {"bya", "びゃ"}, {"byi", "びぃ"}, {"byu", "びゅ"}, {"bye", "びぇ"}, {"byo", "びょ"},
            {"pa", "ぱ"}, {"pi", "ぴ"}, {"pu", "ぷ"}, {"pe", "ぺ"}, {"po", "ぽ"},
            {"pya", "ぴゃ"}, {"pyi", "ぴぃ"}, {"pyu", "ぴゅ"}, {"pye", "ぴぇ"}, {"pyo", "ぴょ"},
            {"va", "ゔぁ"}, {"vi", "ゔぃ"}, {"vu", "ゔ"}, {"ve", "ゔぇ"}, {"vo", "ゔぉ"},
            {"xa", "ぁ"}, {"xi", "ぃ"}, {"xu", "ぅ"}, {"xe", "ぇ"}, {"xo", "ぉ"},
            {"la", "ぁ"}, {"li", "ぃ"}, {"lu", "ぅ"}, {"le", "ぇ"}, {"lo", "ぉ"},
            {"xya", "ゃ"}, {"xyu", "ゅ"}, {"xyo", "ょ"}, {"lya", "ゃ"}, {"lyu", "ゅ"}, {"lyo", "ょ"},
            {"xtu", "っ"}, {"xtsu", "っ"}, {"ltu", "っ"}, {"ltsu", "っ"},
            {"xwa", "ゎ"}, {"lwa", "ゎ"}, {"xka", "ゕ"}, {"xke", "ゖ"}, {"lka", "ゕ"}, {"lke", "ゖ"},
            {"-", "ー"},
        };
        Table out;
        for (const auto& p : pairs) {
            std::string_view key(p[0]);
            out.kana.emplace(key, p[1]);
            // "kya" adds "k" and "ky". The full key is left out, as it must resolve and not wait.
            for (size_t n = 1; n < key.size(); ++n) out.prefixes.insert(key.substr(0, n));
        }
        return out;
    }();
    return t;
}

bool isVowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }
// Expects lower case, which feed has already made.
bool isConsonant(char c) { return c >= 'a' && c <= 'z' && !isVowel(c); }

}  // namespace

// Returns the text settled by c, often empty. For "kitte", k waits, i gives き, t waits, the second
// t gives っ and stays pending itself, and e then gives て.
std::string RomajiComposer::feed(char c) {
    // Letters that end up in no kana therefore also come out in lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    m_pending.push_back(c);
    const Table& t = table();
    std::string out;
    // Resolve as much of the pending text as is decided; what may still grow
    // into a kana stays pending.
    while (!m_pending.empty()) {
        // Each pass either leaves the loop or takes one byte off the front, so it ends. What
        // remains after a removal is looked up again, as it may be a key or a prefix by itself.
        auto hit = t.kana.find(m_pending);
        if (hit != t.kana.end()) {
            out += hit->second;
            m_pending.clear();
            break;
        }
        if (t.prefixes.count(m_pending)) break;
        const char a = m_pending[0];
        const char b = m_pending.size() > 1 ? m_pending[1] : '\0';
        // "nk" gives ん and leaves k pending. "na" and "nn" are keys and never get this far, and y
        // is excluded because "ny" may still grow into a syllable.
        if (a == 'n' && b != '\0' && !isVowel(b) && b != 'y') {
            // "n" before anything that cannot follow it in a syllable.
            out += "ん";
            m_pending.erase(0, 1);
        } else if ((a == b && isConsonant(a) && a != 'n') || (a == 't' && b == 'c')) {
            // A doubled consonant (and "tch") is a small tsu before the syllable.
            out += "っ";
            // Only the first letter goes, as the second starts the next syllable: "tc" leaves c,
            // which a following "hi" completes to ち.
            m_pending.erase(0, 1);
        } else {
            // Whatever fits no rule passes through as it is, such as digits and spaces. With
            // "nyk", n and then y leave as plain letters and k stays pending.
            out.push_back(a);
            m_pending.erase(0, 1);
        }
    }
    return out;
}

// At the end of input a lone n can only be ん; other unfinished letters, such as "ky", come out as
// letters.
std::string RomajiComposer::flush() {
    std::string out = m_pending == "n" ? std::string("ん") : m_pending;
    m_pending.clear();
    return out;
}

// False means nothing was pending, so the caller can delete from its own text instead. Letters
// that have become kana cannot be taken back here.
bool RomajiComposer::backspace() {
    if (m_pending.empty()) return false;
    m_pending.pop_back();
    return true;
}

// Works on a fresh composer, so no other pending text mixes in. In "hon" the last n waits until
// flush makes it ん.
std::string RomajiComposer::convert(const std::string& romaji) {
    RomajiComposer composer;
    std::string out;
    for (char c : romaji) out += composer.feed(c);
    return out + composer.flush();
}

}  // namespace engine
