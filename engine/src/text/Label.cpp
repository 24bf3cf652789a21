#include "engine/text/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"
#include "engine/platform/FontFace.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/text/FontCache.h"
#include "text/LineFitter.h"

namespace engine {

namespace {

// The largest texture a label makes, in pixels each way: what renderers
// commonly accept, and several screens of text. Of text that spills further
// the part nearest its box is drawn.
constexpr int kMaxTextureSide = 8192;

// Straight-alpha "over" of src onto dst (both RGBA8, dst dstW x dstH) at
// (dx, dy), with src's alpha scaled by alphaScale / 255.
void blendOnto(std::vector<uint8_t>& dst, int dstW, int dstH, const FontFace::Bitmap& src, int dx, int dy,
               uint8_t alphaScale) {
    for (int y = 0; y < src.height; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= dstH) continue;
        const uint8_t* s = &src.pixels[static_cast<size_t>(y) * src.width * 4];
        uint8_t* d = &dst[static_cast<size_t>(ty) * dstW * 4];
        for (int x = 0; x < src.width; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= dstW) continue;
            const uint8_t* sp = s + x * 4;
            uint8_t* dp = d + tx * 4;
            const float sa = sp[3] / 255.0f * (alphaScale / 255.0f);
            if (sa <= 0) continue;
            if (dp[3] == 0) {
                // Onto nothing (most of a label's pixels): what the general
                // case below comes to, colour kept and alpha as it rounds.
                dp[0] = sp[0], dp[1] = sp[1], dp[2] = sp[2];
                dp[3] = static_cast<uint8_t>(std::lround(sa * 255));
                continue;
            }
            const float da = dp[3] / 255.0f;
            const float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                dp[k] = static_cast<uint8_t>(std::lround((sp[k] * sa + dp[k] * da * (1 - sa)) / oa));
            dp[3] = static_cast<uint8_t>(std::lround(oa * 255));
        }
    }
}

int widestLine(FontFace& face, const std::vector<std::string>& lines) {
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, face.measure(l));
    return widest;
}

std::string fontPathOf(const std::string& fontFile) {
    return fontFile.empty() ? std::string() : Files::getInstance()->findFile(fontFile);
}

int pixelsOf(float fontSize) { return static_cast<int>(std::lround(fontSize)); }

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label::~Label() = default;

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize, const Size& box,
                     TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    l->autorelease();
    l->m_text = text;
    l->m_font = fontFile;
    l->m_fontSize = fontSize;
    l->m_box = box;
    l->m_hAlign = hAlign;
    l->m_vAlign = vAlign;
    l->relayout();
    return l;
}

void Label::setText(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    relayout();
}

void Label::setTextColor(const Color4& c) {
    if (c == m_textColor) return;
    m_textColor = c;
    m_cacheDirty = true;
}

void Label::setOutline(const Color4& color, int size) {
    m_outlineColor = color;
    m_outline = std::max(0, size);
    relayout();
}

void Label::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    relayout();
}

void Label::setAlignment(TextHAlignment a) {
    m_hAlign = a;
    m_cacheDirty = true;
}

void Label::setFitWidth(float width, float smallestFontSize) {
    m_fitWidth = std::max(0.0f, width);
    m_smallestFontSize = smallestFontSize;
    relayout();
}

void Label::prepareFont(const std::string& fontFile, float fontSize, const std::string& sampleText) {
    EngineContext::current().fonts().prepare(fontPathOf(fontFile), pixelsOf(fontSize), 0, sampleText);
}

void Label::relayout() {
    m_cacheDirty = true;
    m_lines.clear();
    m_fontPath = fontPathOf(m_font);
    FontCache& fonts = EngineContext::current().fonts();
    m_drawnPixels = pixelsOf(m_fontSize);
    FontFace* face = fonts.face(m_fontPath, m_drawnPixels, 0);
    if (!face) {
        setSize(Size(0, 0));
        return;
    }
    if (!m_text.empty()) {
        // The outline grows each glyph by its size on every side; the box
        // must hold that too.
        const int maxWidth = std::max(1, static_cast<int>(std::floor(m_box.width)) - 2 * m_outline);
        size_t start = 0;
        while (true) {
            const size_t end = m_text.find('\n', start);
            const std::string_view para =
                std::string_view(m_text).substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (m_box.width > 0)
                text::fitLines(*face, EngineContext::current().lineBreaks(), para, maxWidth, m_lines);
            else
                m_lines.emplace_back(para);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    int widest = widestLine(*face, m_lines);
    if (m_box.width <= 0 && m_fitWidth > 0) {
        const int room = std::max(1, static_cast<int>(std::floor(m_fitWidth)) - 2 * m_outline);
        const int smallest = std::clamp(static_cast<int>(std::lround(m_smallestFontSize)), 1, m_drawnPixels);
        if (widest > room && m_drawnPixels > smallest) {
            // Widths grow almost in proportion to the size: start there and
            // settle on the largest size that fits.
            auto widestAt = [&](int px) {
                FontFace* f = fonts.face(m_fontPath, px, 0);
                return f ? widestLine(*f, m_lines) : 0;
            };
            int px = std::clamp(static_cast<int>(static_cast<int64_t>(m_drawnPixels) * room / widest), smallest,
                                m_drawnPixels - 1);
            if (widestAt(px) <= room) {
                while (px + 1 < m_drawnPixels && widestAt(px + 1) <= room) ++px;
            } else {
                while (px > smallest && widestAt(px) > room) --px;
            }
            if (FontFace* f = fonts.face(m_fontPath, px, 0)) {
                m_drawnPixels = px;
                face = f;
            }
        }
        for (auto& line : m_lines) line = text::ellipsize(*face, line, room);
        widest = widestLine(*face, m_lines);
    }
    const int n = static_cast<int>(m_lines.size());
    const int height = face->lineHeight();
    const int skip = std::max(face->lineSkip(), height);
    const float textW = n ? static_cast<float>(widest + 2 * m_outline) : 0;
    const float textH = n ? static_cast<float>((n - 1) * skip + height + 2 * m_outline) : 0;
    setSize(Size(m_box.width > 0 ? m_box.width : textW, m_box.height > 0 ? m_box.height : textH));
}

void Label::renderTexture() {
    m_cache.reset();
    FontCache& fonts = EngineContext::current().fonts();
    FontFace* face = fonts.face(m_fontPath, m_drawnPixels, 0);
    if (!face) return;
    FontFace* stroke = m_outline > 0 ? fonts.face(m_fontPath, m_drawnPixels, m_outline) : nullptr;
    const Size& size = getSize();
    const int n = static_cast<int>(m_lines.size());
    const int height = face->lineHeight();
    const int skip = std::max(face->lineSkip(), height);
    const int blockH = (n - 1) * skip + height + 2 * m_outline;
    const int fullW = static_cast<int>(std::ceil(size.width));
    // Text taller than its box spills out of it rather than being cut.
    const int fullH = std::max(static_cast<int>(std::ceil(size.height)), blockH);
    if (fullW <= 0 || fullH <= 0) return;
    const int w = std::min(fullW, kMaxTextureSide), h = std::min(fullH, kMaxTextureSide);
    // The rows of the full text that the texture holds: as the vertical
    // alignment places the text, the top, middle or bottom of it.
    int windowTop = 0;
    if (m_vAlign == TextVAlignment::Center) windowTop = (fullH - h) / 2;
    if (m_vAlign == TextVAlignment::Bottom) windowTop = fullH - h;
    m_textureTop = windowTop;
    m_fullTextHeight = fullH;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0);
    int top = -windowTop;
    if (m_vAlign == TextVAlignment::Center) top += (fullH - blockH) / 2;
    if (m_vAlign == TextVAlignment::Bottom) top += fullH - blockH;
    const int firstLine = std::max(0, (-top - height - 2 * m_outline) / skip);
    const int endLine = std::min(n, (h - top) / skip + 1);
    // Every stroke first, then every fill, so no line's outline covers the
    // glyphs of the line above.
    for (int pass = (stroke ? 0 : 1); pass < 2; ++pass) {
        for (int i = firstLine; i < endLine; ++i) {
            std::string line = m_lines[i];
            if (line.empty()) continue;
            int lineW = face->measure(line) + 2 * m_outline;
            if (lineW > w && w < fullW) {  // wider than any texture
                line = text::ellipsize(*face, line, w - 2 * m_outline);
                lineW = face->measure(line) + 2 * m_outline;
            }
            int left = 0;
            if (m_hAlign == TextHAlignment::Center) left = (w - lineW) / 2;
            if (m_hAlign == TextHAlignment::Right) left = w - lineW;
            const int y = top + i * skip;
            if (pass == 0) {
                const Color3 c(m_outlineColor.r, m_outlineColor.g, m_outlineColor.b);
                blendOnto(pixels, w, h, stroke->rasterizeLine(line, c), left, y, m_outlineColor.a);
            } else {
                const Color3 c(m_textColor.r, m_textColor.g, m_textColor.b);
                blendOnto(pixels, w, h, face->rasterizeLine(line, c), left + m_outline, y + m_outline, m_textColor.a);
            }
        }
    }
    m_cache = Texture::fromImage(Image{w, h, std::move(pixels)});
}

void Label::draw(Renderer& renderer, const Transform& nodeToWorld) {
    const Size& size = getSize();
    if (m_lines.empty() || size.width <= 0 || size.height <= 0) return;
    if (m_cacheDirty) {
        m_cacheDirty = false;
        renderTexture();
    }
    if (!m_cache) return;
    // One texture pixel per scene unit. The text is the box, or taller when
    // it spills, and then stands as the vertical alignment says; the texture
    // holds its rows from m_textureTop down.
    const float w = static_cast<float>(m_cache->width());
    const float h = static_cast<float>(m_cache->height());
    const float fullH = static_cast<float>(m_fullTextHeight);
    float y1 = size.height;
    if (fullH > std::ceil(size.height)) {
        if (m_vAlign == TextVAlignment::Center) y1 = (size.height + fullH) / 2;
        if (m_vAlign == TextVAlignment::Bottom) y1 = fullH;
    }
    y1 -= static_cast<float>(m_textureTop);
    const float y0 = y1 - h;
    const Vec2 corners[4] = {nodeToWorld.apply({0, y0}), nodeToWorld.apply({w, y0}), nodeToWorld.apply({w, y1}),
                             nodeToWorld.apply({0, y1})};
    if (!renderer.isVisible(boundingBox(corners))) return;
    static const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    renderer.drawTexturedQuad(*m_cache, corners, uvs, Color4(getColor(), getOpacity()));
}

}  // namespace engine
