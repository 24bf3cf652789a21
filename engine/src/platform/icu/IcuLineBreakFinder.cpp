#include "engine/platform/icu/IcuLineBreakFinder.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <cstdio>

#include "engine/platform/LineBreakFinder.h"
#include "text/Utf8.h"

namespace engine {

namespace {

// Strict: no line begins with small kana or the prolonged sound mark (the
// default rules allow both). Phrase mode keeps Japanese words with their
// particles; it only ever removes breaks from the strict set.
constexpr const char* kStrictLocale = "ja@lb=strict";
constexpr const char* kPhraseLocale = "ja@lb=strict;lw=phrase";

class IcuLineBreakFinder final : public LineBreakFinder {
public:
    IcuLineBreakFinder() = default;
    ~IcuLineBreakFinder() override {
        if (m_strict) ubrk_close(m_strict);
        if (m_phrases) ubrk_close(m_phrases);
    }
    IcuLineBreakFinder(const IcuLineBreakFinder&) = delete;
    IcuLineBreakFinder& operator=(const IcuLineBreakFinder&) = delete;

    void find(std::string_view paragraph, std::vector<Break>& out) override {
        out.clear();
        if (paragraph.empty()) return;
        // Opened at the first text that needs them: the phrase dictionary
        // takes a while to load, and most screens break no line at all.
        if (!m_opened) {
            m_opened = true;
            m_strict = open(kStrictLocale);
            m_phrases = open(kPhraseLocale);
        }
        if (!m_strict) return;
        toUtf16(paragraph);
        const auto length = static_cast<int32_t>(m_utf16.size());
        UErrorCode status = U_ZERO_ERROR;
        ubrk_setText(m_strict, m_utf16.data(), length, &status);
        if (U_FAILURE(status)) return;
        m_rules.clear();
        for (int32_t at = ubrk_following(m_strict, 0); at != UBRK_DONE && at < length; at = ubrk_next(m_strict))
            m_rules.push_back(at);
        markPhrases();
        for (size_t i = 0; i < m_rules.size(); ++i)
            out.push_back({m_byteAt[static_cast<size_t>(m_rules[i])], m_phrase[i] != 0});
    }

private:
    // Phrase mode looks words up in a dictionary, and on a long run of kana or
    // kanji its time grows with the square of the run. A line is far shorter
    // than kWindow, so phrases are looked for window by window, each ending at
    // a break after a space or a stop where there is one. A window's end that
    // is not such a break counts as no phrase break.
    static constexpr int32_t kWindow = 160;

    void markPhrases() {
        const size_t n = m_rules.size();
        m_phrase.assign(n, m_phrases ? 0 : 1);
        if (!m_phrases) return;
        constexpr size_t kNone = static_cast<size_t>(-1);
        const auto length = static_cast<int32_t>(m_utf16.size());
        size_t first = 0;  // the first rule break after the window's start
        for (int32_t start = 0; start < length;) {
            size_t last = kNone;  // the rule break the window ends at; kNone: the text's end
            bool natural = false;
            if (length - start > kWindow) {
                size_t reach = first;
                while (reach < n && m_rules[reach] - start <= kWindow) ++reach;
                for (size_t i = reach; i > first && last == kNone; --i)
                    if (endsPhrase(m_utf16[static_cast<size_t>(m_rules[i - 1] - 1)])) last = i - 1, natural = true;
                if (last == kNone && first < n) last = reach > first ? reach - 1 : first;
            }
            const int32_t stop = last == kNone ? length : m_rules[last];
            const size_t inside = last == kNone ? n : last;  // rule breaks [first, inside) lie inside
            if (last != kNone) m_phrase[last] = natural;
            UErrorCode status = U_ZERO_ERROR;
            ubrk_setText(m_phrases, m_utf16.data() + start, stop - start, &status);
            if (U_SUCCESS(status)) {
                size_t i = first;
                for (int32_t at = ubrk_following(m_phrases, 0); at != UBRK_DONE && start + at < stop;
                     at = ubrk_next(m_phrases)) {
                    while (i < inside && m_rules[i] < start + at) ++i;
                    if (i < inside && m_rules[i] == start + at) m_phrase[i] = 1;
                }
            }
            start = stop;
            first = last == kNone ? n : last + 1;
        }
    }

    static bool endsPhrase(UChar c) {
        return c == ' ' || c == 0x3000 || c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E || c == 0xFF01 ||
               c == 0xFF1F || c == '.' || c == ',' || c == '!' || c == '?';
    }

    static UBreakIterator* open(const char* locale) {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* it = ubrk_open(UBRK_LINE, locale, nullptr, 0, &status);
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "text: no ICU line breaks for %s (%s)\n", locale, u_errorName(status));
            if (it) ubrk_close(it);
            return nullptr;
        }
        return it;
    }

    // UTF-16 for ICU, with the byte offset of each unit so that its answers
    // map back. Broken bytes go in as U+FFFD, one each, like the layout counts.
    void toUtf16(std::string_view s) {
        m_utf16.clear();
        m_byteAt.clear();
        for (size_t i = 0; i < s.size();) {
            const text::Utf8Char ch = text::decodeUtf8(s, i);
            if (ch.codePoint >= 0x10000) {
                const uint32_t v = ch.codePoint - 0x10000;
                m_utf16.push_back(static_cast<UChar>(0xD800 + (v >> 10)));
                m_utf16.push_back(static_cast<UChar>(0xDC00 + (v & 0x3FF)));
                m_byteAt.push_back(i);
                m_byteAt.push_back(i);
            } else {
                m_utf16.push_back(static_cast<UChar>(ch.codePoint));
                m_byteAt.push_back(i);
            }
            i += ch.length;
        }
        m_byteAt.push_back(s.size());
    }

    bool m_opened = false;
    UBreakIterator* m_strict = nullptr;
    UBreakIterator* m_phrases = nullptr;
    std::vector<UChar> m_utf16;
    std::vector<size_t> m_byteAt;
    std::vector<int32_t> m_rules;  // where a line may break, in UTF-16 units
    std::vector<char> m_phrase;    // whether m_rules[i] is also between phrases
};

}  // namespace

std::unique_ptr<LineBreakFinder> makeIcuLineBreakFinder() { return std::make_unique<IcuLineBreakFinder>(); }

}  // namespace engine
