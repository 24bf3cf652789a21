#pragma once
#include <string>

namespace engine {

// Turns romaji typed key by key into hiragana: the whole hiragana table,
// small kana (xya, lya, xtu), doubled consonants to っ, "nn" and "n'" to ん
// ("n" before a consonant too), "-" to ー. Letters that cannot start or
// continue a syllable are passed through.
class RomajiComposer {
public:
    // Feeds one character; returns the text committed by it (possibly empty).
    std::string feed(char c);
    // What is typed but not yet a kana (shown as composition).
    const std::string& pending() const { return m_pending; }
    // Commits what is pending ("n" becomes ん, other letters stay letters).
    std::string flush();
    // Removes the last pending character; false when nothing was pending.
    bool backspace();
    void clear() { m_pending.clear(); }

    // Whole-string helper: feeds every character and flushes.
    static std::string convert(const std::string& romaji);

private:
    std::string m_pending;
};

}  // namespace engine
