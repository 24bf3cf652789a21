#include "text/LineFitter.h"

#include <algorithm>
#include <cstdint>

#include "engine/platform/FontFace.h"
#include "engine/platform/LineBreakFinder.h"
#include "text/Utf8.h"

namespace engine {
namespace text {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

bool isHiragana(uint32_t cp) { return cp >= 0x3041 && cp <= 0x309F; }

// Whether a Japanese phrase may begin here. Dictionaries guess phrases in runs
// of hiragana poorly (しま|いました), and a particle must not begin a line
// (「ん」|で): before hiragana, only a particle, a conjunctive て or a comma
// or full stop ends the phrase before. Elsewhere the finder is trusted.
bool phraseMayBeginAt(std::string_view text, size_t before, size_t at) {
    if (!isHiragana(decodeUtf8(text, at).codePoint)) return true;
    switch (decodeUtf8(text, before).codePoint) {
        case U'て': case U'で': case U'は': case U'が': case U'を': case U'に': case U'へ': case U'と': case U'も':
        case U'の': case U'、': case U'。': case U'，': case U'．': case U'！': case U'？':
            return true;
        default:
            return false;
    }
}

// The last index in [lo, hi) at which fits holds, or lo - 1 when none does.
// fits holds up to some index and not after it; the search starts at guess
// and widens from there, so a good guess costs two or three calls.
template <class Fits>
long lastFitting(long lo, long hi, long guess, Fits fits) {
    if (lo >= hi) return lo - 1;
    guess = std::clamp(guess, lo, hi - 1);
    long good, bad;  // fits(good) holds (or good == lo - 1); fits(bad) fails (or bad == hi)
    if (fits(guess)) {
        good = guess, bad = hi;
        for (long step = 1; good + step < hi; step *= 2) {
            if (!fits(good + step)) {
                bad = good + step;
                break;
            }
            good += step;
        }
    } else {
        bad = guess, good = lo - 1;
        for (long step = 1; bad - step >= lo; step *= 2) {
            if (fits(bad - step)) {
                good = bad - step;
                break;
            }
            bad -= step;
        }
    }
    while (bad - good > 1) {
        const long mid = good + (bad - good) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    return good;
}

// One paragraph, measured once: the characters' starts and the running sum of
// their advances.
class Measured {
public:
    Measured(FontFace& face, std::string_view text, int maxWidth) : m_face(face), m_text(text), m_maxWidth(maxWidth) {
        std::vector<int> advances;
        face.appendAdvances(text, advances);
        for (size_t i = 0; i < text.size(); i += decodeUtf8(text, i).length) m_start.push_back(i);
        m_start.push_back(text.size());
        const size_t n = count();
        advances.resize(n, 0);
        m_x.assign(n + 1, 0);
        m_spacesFrom.assign(n + 1, 0);
        for (size_t k = 0; k < n; ++k) {
            m_x[k + 1] = m_x[k] + std::max(0, advances[k]);
            m_spacesFrom[k + 1] = text[m_start[k]] == ' ' ? m_spacesFrom[k] : k + 1;
        }
        // Beyond this an estimate is taken as too wide without measuring: the
        // estimate is never that far off, and measuring it would cost a pass
        // over the rest of the text.
        m_estimateLimit = static_cast<int64_t>(maxWidth) + maxWidth / 4 + 2 * face.lineHeight();
    }

    size_t count() const { return m_start.size() - 1; }
    size_t startOf(size_t k) const { return m_start[k]; }
    // End of the characters [s, e) without their trailing spaces.
    size_t trimmedEnd(size_t s, size_t e) const { return std::max(s, m_spacesFrom[e]); }
    int64_t estimate(size_t s, size_t e) const { return m_x[trimmedEnd(s, e)] - m_x[s]; }
    std::string_view piece(size_t s, size_t e) const {
        return m_text.substr(m_start[s], m_start[trimmedEnd(s, e)] - m_start[s]);
    }
    bool fits(size_t s, size_t e) {
        return estimate(s, e) <= m_estimateLimit && m_face.measure(piece(s, e)) <= m_maxWidth;
    }
    bool fitsWithEllipsis(size_t e) {
        if (m_x[e] > m_estimateLimit) return false;
        m_scratch.assign(m_text.substr(0, m_start[e]));
        m_scratch += kEllipsis;
        return m_face.measure(m_scratch) <= m_maxWidth;
    }
    int maxWidth() const { return m_maxWidth; }

private:
    FontFace& m_face;
    std::string_view m_text;
    int m_maxWidth;
    std::vector<size_t> m_start;       // byte where character k begins; the text's size last
    std::vector<int64_t> m_x;          // sum of the advances of characters [0, k)
    std::vector<size_t> m_spacesFrom;  // where the run of spaces ending before k begins
    int64_t m_estimateLimit = 0;
    std::string m_scratch;
};

// The farthest of the break candidates (character indices, ascending) in
// (s, limit] at which the line from s fits; 0 when none does.
size_t farthestFit(Measured& m, const std::vector<size_t>& candidates, size_t s, size_t limit) {
    const auto first = std::upper_bound(candidates.begin(), candidates.end(), s);
    const auto last = std::upper_bound(first, candidates.end(), limit);
    if (first == last) return 0;
    const long lo = first - candidates.begin(), hi = last - candidates.begin();
    // The estimate picks where to look; only measuring decides.
    const auto byEstimate = std::upper_bound(first, last, s, [&](size_t, size_t c) {
        return m.estimate(s, c) > m.maxWidth();
    });
    const long at = lastFitting(lo, hi, (byEstimate - candidates.begin()) - 1,
                                [&](long i) { return m.fits(s, candidates[static_cast<size_t>(i)]); });
    return at >= lo ? candidates[static_cast<size_t>(at)] : 0;
}

}  // namespace

void fitLines(FontFace& face, LineBreakFinder& breaks, std::string_view paragraph, int maxWidth,
              std::vector<std::string>& lines) {
    if (paragraph.empty()) {
        lines.emplace_back();
        return;
    }
    Measured m(face, paragraph, maxWidth);
    const size_t n = m.count();

    // The finder's breaks as character indices, each list ending at the end.
    std::vector<LineBreakFinder::Break> found;
    breaks.find(paragraph, found);
    std::vector<size_t> phrases, rules;
    size_t k = 0;
    for (const LineBreakFinder::Break& b : found) {
        while (k < n && m.startOf(k) < b.offset) ++k;
        if (k == 0 || k >= n || m.startOf(k) != b.offset) continue;  // not a character boundary inside
        if (!rules.empty() && rules.back() == k) continue;
        rules.push_back(k);
        if (b.betweenPhrases && phraseMayBeginAt(paragraph, m.startOf(k - 1), b.offset)) phrases.push_back(k);
    }
    phrases.push_back(n);
    rules.push_back(n);
    std::vector<size_t> characters;  // made only when some piece needs cutting

    size_t s = 0;
    do {
        size_t e = farthestFit(m, phrases, s, n);
        if (!e) {
            // A phrase wider than the line: break it by the rules, and a piece
            // the rules cannot break between its characters.
            const size_t phraseEnd = *std::upper_bound(phrases.begin(), phrases.end(), s);
            e = farthestFit(m, rules, s, phraseEnd);
            if (!e) {
                const size_t ruleEnd = *std::upper_bound(rules.begin(), rules.end(), s);
                if (characters.empty())
                    for (size_t c = 1; c <= n; ++c) characters.push_back(c);
                e = farthestFit(m, characters, s, ruleEnd);
                if (!e) e = s + 1;  // even one character is too wide: it stands alone
            }
        }
        lines.emplace_back(m.piece(s, e));
        s = e;
    } while (s < n);
}

std::string ellipsize(FontFace& face, std::string_view line, int maxWidth) {
    if (face.measure(line) <= maxWidth) return std::string(line);
    Measured m(face, line, maxWidth);
    const size_t n = m.count();
    std::vector<size_t> heads(n);
    for (size_t c = 0; c < n; ++c) heads[c] = c;
    const long guess = std::upper_bound(heads.begin(), heads.end(), maxWidth,
                                        [&](int w, size_t c) { return m.estimate(0, c) > w; }) -
                       heads.begin() - 1;
    const long at = lastFitting(0, static_cast<long>(n), guess,
                                [&](long c) { return m.fitsWithEllipsis(static_cast<size_t>(c)); });
    const size_t keep = at >= 0 ? static_cast<size_t>(at) : 0;
    return std::string(m.piece(0, keep)) + std::string(kEllipsis);
}

}  // namespace text
}  // namespace engine
