// Player words and texts through ICU's line breaks and the shared line
// fitting: any bytes, broken UTF-8 included.
//
// Input: the first byte picks the width (in pixels of a made-up font whose
// characters are 4 to 11 wide), the rest is one paragraph.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/platform/FontFace.h"
#include "engine/platform/LineBreakFinder.h"
#include "engine/platform/icu/IcuLineBreakFinder.h"
#include "text/LineFitter.h"
#include "text/Utf8.h"

namespace {

class FixedFace : public engine::FontFace {
public:
    static int advance(uint32_t cp) { return 4 + static_cast<int>(cp % 8); }
    int lineHeight() const override { return 10; }
    int lineSkip() const override { return 12; }
    int measure(std::string_view text) override {
        int w = 0;
        for (size_t i = 0; i < text.size();) {
            const auto ch = engine::text::decodeUtf8(text, i);
            w += advance(ch.codePoint);
            i += ch.length;
        }
        return w;
    }
    void appendAdvances(std::string_view text, std::vector<int>& out) override {
        for (size_t i = 0; i < text.size();) {
            const auto ch = engine::text::decodeUtf8(text, i);
            out.push_back(advance(ch.codePoint));
            i += ch.length;
        }
    }
    Bitmap rasterizeLine(std::string_view, const engine::Color3&) override { return {}; }
};

std::string withoutSpaces(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int width = 1 + data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (char& c : text)
        if (c == '\n') c = ' ';  // one paragraph

    static const auto finder = engine::makeIcuLineBreakFinder();
    std::vector<engine::LineBreakFinder::Break> breaks;
    finder->find(text, breaks);
    std::vector<bool> boundary(text.size() + 1, false);
    for (size_t i = 0; i < text.size(); i += engine::text::decodeUtf8(text, i).length) boundary[i] = true;
    size_t last = 0;
    for (const auto& b : breaks) {
        FUZZ_CHECK(b.offset > last && b.offset < text.size());
        FUZZ_CHECK(boundary[b.offset]);
        last = b.offset;
    }

    FixedFace face;
    std::vector<std::string> lines;
    engine::text::fitLines(face, *finder, text, width, lines);
    FUZZ_CHECK(!lines.empty());
    std::string joined;
    for (const std::string& line : lines) {
        // Wider than the width only when a single character is.
        FUZZ_CHECK(face.measure(line) <= width || engine::text::decodeUtf8(line, 0).length == line.size());
        joined += line;
    }
    FUZZ_CHECK(withoutSpaces(joined) == withoutSpaces(text));

    const std::string cut = engine::text::ellipsize(face, text, width);
    FUZZ_CHECK(cut == text || face.measure(cut) <= width || cut == "\xE2\x80\xA6");
    return 0;
}
