// Both strings files define every text key in the form the game's parser
// reads, with the placeholders that the callers fill, and the font draws
// every character they use.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the Japanese and English strings files against one table of expected keys, then the font
// against the characters of both files. For each language the whole file is read, checked as
// UTF-8, split into keys and values and compared with the table. Findings gather in one string, so
// a single failure lists them together. The font test uses the same reader and UTF-8 decoder to
// get the code points it looks up.
const std::string kAssets = std::string(SOLOCHAIN_BINARY_DIR) + "/assets/";
// Quotes are trimmed along with white space, so a key or value comes out the same whether or not
// the file puts it in quotes.
const char* const kTrim = " \t\v\r\n\"'";

// Tells whether a value may hold the two characters backslash and n: Raw forbids them, MultiLine
// allows them but does not demand them.
enum class Form { Raw, MultiLine };

struct KeySpec {
    const char* key;
    Form form;
    // An empty list is a demand too: the value must then hold no conversion at all.
    std::vector<std::string> conversions;  // printf conversions, in order, for format strings
};

// A new text needs a row here and an entry in both files. An entry without a row is reported as an
// unknown key, and a row without an entry as missing.
const std::vector<KeySpec> kKeys = {
    {"BTN_TITLE_START", Form::Raw, {}},
    {"BTN_TITLE_CLOSE", Form::Raw, {}},
    {"BTN_TITLE_ADD", Form::Raw, {}},
    {"BTN_TITLE_ADD_WORD", Form::Raw, {}},
    {"INPUT_TITLE", Form::Raw, {}},
    {"INPUT_PLACE_HOLDER", Form::Raw, {}},
    {"INPUT_DETAIL_NEXT", Form::Raw, {"%s"}},
    {"INPUT_DETAIL_NON", Form::Raw, {}},
    {"INPUT_DIALOG_ERROR_TYPE_NOT_EXIST", Form::Raw, {}},
    {"INPUT_DIALOG_ERROR_TYPE_DOUBLE", Form::Raw, {}},
    {"INPUT_DIALOG_ERROR_TYPE_BLANK", Form::Raw, {}},
    {"INPUT_DIALOG_ERROR_TYPE_NOT_INITIAL", Form::Raw, {}},
    {"INPUT_DIALOG_ERROR_TYPE_TIMEOUT", Form::Raw, {}},
    {"GAME_OVER_MES_SELF", Form::Raw, {}},
    {"GAME_OVER_MES_MISS", Form::Raw, {"%s"}},
    {"GAME_OVER_CUTIN_END", Form::Raw, {}},
    {"SHARE_MESSAGE", Form::MultiLine, {"%d", "%s", "%s"}},
    {"MANUAL_DETAIL", Form::MultiLine, {}},
    {"CREDIT_TITLE", Form::Raw, {}},
    {"CREDIT_PROGRAM", Form::Raw, {}},
    {"CREDIT_ILLUST", Form::Raw, {}},
    {"CREDIT_VOICE", Form::Raw, {}},
    {"REVIEW_TITLE", Form::Raw, {}},
    {"REVIEW_DETAIL", Form::MultiLine, {}},
    {"REVIEW_BTN_NO", Form::Raw, {}},
    {"REVIEW_BTN_YES", Form::Raw, {}},
    // The desktop host's words.
    {"RANKING_TITLE", Form::MultiLine, {}},
    {"RANKING_NO_SCORES", Form::MultiLine, {}},
    {"RANKING_ACHIEVEMENTS", Form::MultiLine, {}},
    {"ACHIEVEMENT_FIRST_PLAY", Form::MultiLine, {}},
    {"ACHIEVEMENT_SCORE_50", Form::MultiLine, {}},
    {"ACHIEVEMENT_SCORE_100", Form::MultiLine, {}},
    {"ACHIEVEMENT_SCORE_500", Form::MultiLine, {}},
    {"ACHIEVEMENT_SCORE_1000", Form::MultiLine, {}},
    {"SHARE_SAVED_AT", Form::MultiLine, {}},
    {"SHARE_NOT_SAVED", Form::MultiLine, {}},
    {"SHARE_MESSAGE_COPIED", Form::MultiLine, {}},
};

const std::vector<std::string> kLanguages = {"ja.lproj", "en.lproj"};

// A file that cannot be opened gives an empty string, not an error, which is why the strings test
// first asserts that the text is not empty.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(kTrim);
    // Text made only of trimmed characters ends here; going on would call substr with npos as its
    // start, which throws.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(kTrim) - b + 1);
}

// Reads a strings file more strictly than the game does: every entry must be
// exactly one key and one value. A ";" or "=" inside a value, which the game
// would silently cut, shows up here as an entry with the wrong number of "=".
std::map<std::string, std::string> parseStrict(const std::string& text, std::string& problems) {
    std::map<std::string, std::string> entries;
    size_t start = 0;
    int index = 0;
    // "A=1;B=2" gives the pieces "A=1" and "B=2". Without a closing ";" the last piece runs to the
    // end of the text, and start then lies one past the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        ++index;
        // The line break after the last ";" makes such a piece. Empty pieces still count in index,
        // so the reported number is the position between semicolons, starting at 1.
        if (trim(piece).empty()) continue;
        const size_t eq = piece.find('=');
        if (eq == std::string::npos || piece.find('=', eq + 1) != std::string::npos) {
            problems += "\n  entry " + std::to_string(index) + " is not one KEY = VALUE: " + trim(piece);
            continue;
        }
        const std::string key = trim(piece.substr(0, eq)), value = trim(piece.substr(eq + 1));
        if (value.empty()) problems += "\n  " + key + " has an empty value (it defines nothing)";
        // emplace keeps the first value of a repeated key, so the later checks look at that one.
        if (!entries.emplace(key, value).second) problems += "\n  " + key + " is defined twice";
    }
    return entries;
}

// The printf conversions in a value, "%%" excepted.
std::vector<std::string> conversions(const std::string& v) {
    std::vector<std::string> out;
    // Comparing i + 1 with the size keeps v[i + 1] in range and also copes with an empty value,
    // where size() - 1 would wrap around to a huge number.
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        if (v[i] != '%') continue;
        if (v[i + 1] == '%') {
            // Steps over the second percent sign. Otherwise "%%d", which prints as "%d", would be
            // taken for a conversion.
            ++i;
            continue;
        }
        // Takes just two characters, so "%5d" is recorded as "%5" and matches no row of the table:
        // only plain forms such as "%d" and "%s" pass.
        out.push_back(v.substr(i, 2));
        ++i;
    }
    return out;
}

bool validUtf8(const std::string& s, std::vector<char32_t>* codepoints = nullptr) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The leading one bits of the first byte give the length: 0xxxxxxx is one byte, 110xxxxx
        // two, 1110xxxx three and 11110xxx four. Anything else, such as a continuation byte out of
        // place, gives 0 and is refused.
        const int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        // The mask drops the length bits. For the bytes E3 81 82, len is 3 and the mask 0x0F, so
        // cp starts as 3; the next bytes make it (3 << 6) | 1 = 0xC1 and then (0xC1 << 6) | 2 =
        // 0x3042.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (codepoints) codepoints->push_back(cp);
        i += len;
    }
    return true;
}

class StringsFile : public ::testing::TestWithParam<std::string> {};

TEST_P(StringsFile, DefinesEveryKeyWithItsPlaceholders) {
    const std::string path = kAssets + "Text/" + GetParam() + "/Localizable.strings";
    const std::string text = readFile(path);
    ASSERT_FALSE(text.empty()) << path;
    ASSERT_TRUE(validUtf8(text)) << path << " is not valid UTF-8";

    std::string problems;
    const auto entries = parseStrict(text, problems);

    std::set<std::string> known;
    for (const auto& k : kKeys) {
        known.insert(k.key);
        const auto it = entries.find(k.key);
        if (it == entries.end()) {
            problems += std::string("\n  ") + k.key + " is missing";
            continue;
        }
        const std::string& value = it->second;
        // Order counts as well as number, because printf matches its arguments by position: "%s
        // %d" does not satisfy a row that lists "%d" first.
        if (conversions(value) != k.conversions) {
            std::string want, got;
            for (const auto& c : k.conversions) want += c + " ";
            for (const auto& c : conversions(value)) got += c + " ";
            problems += std::string("\n  ") + k.key + " has conversions [" + got + "], expected [" + want + "]";
        }
        // Only the multi-line lookup turns backslash-n into a line break; in
        // any other text it would show as the two characters.
        if (k.form == Form::Raw && value.find("\\n") != std::string::npos)
            problems += std::string("\n  ") + k.key + " is read raw but holds \\n";
    }
    for (const auto& [key, value] : entries)
        if (!known.count(key)) problems += "\n  unknown key " + key + " (a typo, or a comment glued to a key?)";

    EXPECT_TRUE(problems.empty()) << path << ":" << problems;
}

// The first two letters become the name of each case, since gtest does not accept the dot of
// "ja.lproj" in a test name.
INSTANTIATE_TEST_SUITE_P(Texts, StringsFile, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return info.param.substr(0, 2); });

TEST(FontAsset, DrawsEveryCharacterOfTheTexts) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    TTF_Font* font = TTF_OpenFont((kAssets + "Font/mgenplus-2m-medium.ttf").c_str(), 26);
    ASSERT_NE(font, nullptr) << TTF_GetError();

    // The strings files, plus the few texts the game writes itself.
    std::string all = "Count New Record ver 0123456789 @kuremaru";
    for (const auto& lang : kLanguages) all += readFile(kAssets + "Text/" + lang + "/Localizable.strings");
    std::vector<char32_t> codepoints;
    ASSERT_TRUE(validUtf8(all, &codepoints));

    std::set<char32_t> missing;
    // Control characters such as line breaks are never drawn, so they are left out. The set
    // reports a missing character once, however often the texts use it.
    for (char32_t cp : codepoints)
        if (cp >= 0x20 && !TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp))) missing.insert(cp);
    std::ostringstream list;
    for (char32_t cp : missing) list << " U+" << std::hex << std::uppercase << static_cast<uint32_t>(cp);
    EXPECT_TRUE(missing.empty()) << "the font has no glyph for" << list.str();

    // The font has to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
