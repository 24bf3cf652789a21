/*
 * Opens font faces whose text the page measures and draws, while heights and baselines come from
 * FontMetrics. openFace reads a font file's tables once and uses them for every size of that font;
 * the face turns them into pixels when it is built and keeps no link to the rasterizer. Widths,
 * advances and pixels are then asked of the page at each call, by font path and size.
 */
#include "WebFontRasterizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PageBridge.h"
#include "engine/files/Files.h"
#include "engine/platform/FontFace.h"

namespace {

class WebFontFace final : public engine::FontFace {
public:
    WebFontFace(std::string path, int size, int outline, const FontMetrics& metrics)
        : m_path(std::move(path)), m_size(size), m_outline(outline),
          m_ascent(metrics.ascentPixels(size)), m_lineHeight(metrics.lineHeightPixels(size)),
          m_lineSkip(metrics.lineSkipPixels(size)) {}

    // An outline widens the box by its width on every side.
    int lineHeight() const override { return m_lineHeight + 2 * m_outline; }
    // Unlike lineHeight this leaves the outline out, so an outline does not move lines apart.
    int lineSkip() const override { return m_lineSkip; }

    int measure(std::string_view text) override {
        if (text.empty()) return 0;
        // A string_view need not end in a zero byte, which the C string passed to the page must
        // have.
        m_scratch.assign(text);
        // Rounded up so that a part of a pixel still gets its column: 41.2 with an outline of 2
        // gives 42 + 4 = 46.
        return static_cast<int>(std::ceil(solochain_text_measure(m_path.c_str(), m_size, m_scratch.c_str()))) +
               2 * m_outline;
    }

    void appendAdvances(std::string_view text, std::vector<int>& out) override {
        if (text.empty()) return;
        m_scratch.assign(text);
        // A UTF-8 character takes at least one byte, so a slot per byte is room for an advance per
        // character.
        m_advances.resize(text.size());
        const int n = solochain_text_advances(m_path.c_str(), m_size, m_scratch.c_str(), m_advances.data(),
                                              static_cast<int>(m_advances.size()));
        for (int i = 0; i < n; ++i) out.push_back(static_cast<int>(std::lround(m_advances[i])));
    }

    Bitmap rasterizeLine(std::string_view text, const engine::Color3& colour) override {
        Bitmap bitmap;
        if (text.empty()) return bitmap;
        const int width = measure(text);
        const int height = lineHeight();
        if (width <= 0 || height <= 0) return bitmap;
        m_scratch.assign(text);
        // Packed as 0xRRGGBB: 255, 128, 0 becomes 0xFF8000.
        const uint32_t rgb = (uint32_t(colour.r) << 16) | (uint32_t(colour.g) << 8) | colour.b;
        // The baseline moves down by the outline, which takes up the top rows of the box.
        uint8_t* pixels = solochain_text_rasterize(m_path.c_str(), m_size, m_outline, m_scratch.c_str(), rgb, width,
                                                   height, m_ascent + m_outline);
        if (!pixels) return bitmap;
        bitmap.width = width;
        bitmap.height = height;
        bitmap.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        std::free(pixels);
        // The canvas leaves the colour of transparent pixels black; the text is one colour.
        for (size_t i = 0; i < bitmap.pixels.size(); i += 4) {
            bitmap.pixels[i] = colour.r;
            bitmap.pixels[i + 1] = colour.g;
            bitmap.pixels[i + 2] = colour.b;
        }
        return bitmap;
    }

private:
    std::string m_path;
    int m_size;
    int m_outline;
    int m_ascent;
    int m_lineHeight;
    int m_lineSkip;
    std::string m_scratch;
    std::vector<float> m_advances;
};

}  // namespace

std::unique_ptr<engine::FontFace> WebFontRasterizer::openFace(const std::string& fullPath, int pixelSize, int outline) {
    if (fullPath.empty() || pixelSize <= 0) return nullptr;
    auto it = m_metrics.find(fullPath);
    if (it == m_metrics.end()) {
        // Read whole: a character at a time, the 1.5 MB font took longer than the title's first frame.
        FontMetrics metrics;
        // A file without usable tables is not remembered, so a later call reads it again.
        if (!metrics.read(engine::Files::getInstance()->readBytes(fullPath))) return nullptr;
        it = m_metrics.emplace(fullPath, metrics).first;
    }
    return std::make_unique<WebFontFace>(fullPath, pixelSize, outline < 0 ? 0 : outline, it->second);
}
