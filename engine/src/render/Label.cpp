#include "engine/Label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/Files.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"
#include "render/SdlLibraries.h"

namespace engine {

namespace {

// One font object per (file, size, outline): changing the size or outline of
// an open font flushes its glyph cache, so they are never changed.
TTF_Font* fontFor(const std::string& fontFile, int size, int outline) {
    // Kept for the life of the process (null: cannot be opened); never
    // destroyed, so no exit-time destructor races the fonts' users.
    static auto& fonts = *new std::map<std::tuple<std::string, int, int>, TTF_Font*>();
    if (fontFile.empty() || size <= 0 || !render::ensureTtf()) return nullptr;
    const std::string path = Files::getInstance()->fullPathForFilename(fontFile);
    if (path.empty()) return nullptr;
    auto key = std::make_tuple(path, size, outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    fonts.emplace(key, font);
    return font;
}

int textWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Code point and byte length of the UTF-8 character at s[i]; a broken byte
// counts as one character of its own.
std::pair<uint32_t, size_t> decode(const std::string& s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > s.size()) n = 1;
    uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return {cp, n};
}

// Scripts written without spaces, where a line may break between any two characters.
bool breaksAnywhere(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) ||  // CJK radicals, punctuation, kana, ideographs
           (cp >= 0xAC00 && cp <= 0xD7AF) ||  // Hangul syllables
           (cp >= 0xF900 && cp <= 0xFAFF) ||  // compatibility ideographs
           (cp >= 0xFF00 && cp <= 0xFFEF) ||  // full- and half-width forms
           (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Closing marks that should not begin a line.
bool mayNotStartLine(uint32_t cp) {
    switch (cp) {
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:  // 、。，．
        case 0x300D: case 0x300F: case 0xFF09: case 0x3011:  // 」』）】
        case 0xFF01: case 0xFF1F: case 0x30FC:               // ！？ー
            return true;
        default:
            return false;
    }
}

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Pieces between which a line may break: a Latin word with its trailing
// spaces, or one character of a script without spaces (with the closing
// marks that follow it).
std::vector<std::string> breakUnits(const std::string& text) {
    std::vector<std::string> units;
    std::string cur;
    bool curSpaces = false;  // cur ends in spaces
    uint32_t last = 0;       // last character of cur that is not a space
    for (size_t i = 0; i < text.size();) {
        auto [cp, n] = decode(text, i);
        const std::string ch = text.substr(i, n);
        i += n;
        if (cp == ' ') {
            cur += ch;
            curSpaces = true;
            continue;
        }
        const bool canBreak = !cur.empty() && (curSpaces || breaksAnywhere(cp) || breaksAnywhere(last)) &&
                              (curSpaces || !mayNotStartLine(cp));
        if (canBreak) {
            units.push_back(cur);
            cur.clear();
        }
        cur += ch;
        curSpaces = false;
        last = cp;
    }
    if (!cur.empty()) units.push_back(cur);
    return units;
}

// Greedy breaking with the measuring call that drawing uses, so that what
// is measured is what is drawn.
std::vector<std::string> breakParagraph(TTF_Font* font, const std::string& para, int maxWidth) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& unit : breakUnits(para)) {
        std::string candidate = line + unit;
        if (line.empty() || textWidth(font, trimRight(candidate)) <= maxWidth) {
            line = candidate;
        } else {
            lines.push_back(trimRight(line));
            line = unit;
        }
        // A single word wider than the box is cut between characters.
        while (textWidth(font, trimRight(line)) > maxWidth) {
            std::string head;
            size_t i = 0;
            while (i < line.size()) {
                size_t n = decode(line, i).second;
                if (!head.empty() && textWidth(font, head + line.substr(i, n)) > maxWidth) break;
                head += line.substr(i, n);
                i += n;
            }
            if (i >= line.size()) break;
            lines.push_back(head);
            line = line.substr(i);
        }
    }
    lines.push_back(trimRight(line));
    return lines;
}

// Straight-alpha "over" of src (RGBA32) onto dst (RGBA32) at (dx, dy), with
// src's alpha scaled by alphaScale/255.
void blendOnto(SDL_Surface* dst, SDL_Surface* src, int dx, int dy, uint8_t alphaScale) {
    SDL_LockSurface(dst);
    SDL_LockSurface(src);
    for (int y = 0; y < src->h; ++y) {
        const int ty = dy + y;
        if (ty < 0 || ty >= dst->h) continue;
        const auto* s = static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch;
        auto* d = static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(ty) * dst->pitch;
        for (int x = 0; x < src->w; ++x) {
            const int tx = dx + x;
            if (tx < 0 || tx >= dst->w) continue;
            const uint8_t* sp = s + x * 4;
            uint8_t* dp = d + tx * 4;
            const float sa = sp[3] / 255.0f * (alphaScale / 255.0f);
            if (sa <= 0) continue;
            const float da = dp[3] / 255.0f;
            const float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                dp[k] = static_cast<uint8_t>(std::lround((sp[k] * sa + dp[k] * da * (1 - sa)) / oa));
            dp[3] = static_cast<uint8_t>(std::lround(oa * 255));
        }
    }
    SDL_UnlockSurface(src);
    SDL_UnlockSurface(dst);
}

SDL_Surface* renderLine(TTF_Font* font, const std::string& text, const Color4& c) {
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!glyphs) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(glyphs);
    return rgba;
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label::~Label() {
    if (m_cache) m_cache->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    l->autorelease();
    l->m_text = text;
    l->m_font = fontFile;
    l->m_fontSize = fontSize;
    l->m_dimensions = dimensions;
    l->m_hAlign = hAlign;
    l->m_vAlign = vAlign;
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == m_text) return;
    m_text = text;
    relayout();
}

void Label::setTextColor(const Color4& c) {
    if (c == m_textColor) return;
    m_textColor = c;
    m_cacheDirty = true;
}

void Label::enableOutline(const Color4& color, int size) {
    m_outlineColor = color;
    m_outline = std::max(0, size);
    relayout();
}

void Label::setFontSize(float size) {
    if (size == m_fontSize) return;
    m_fontSize = size;
    relayout();
}

void Label::setDimensions(float width, float height) {
    m_dimensions = Size(width, height);
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) {
    m_hAlign = a;
    m_cacheDirty = true;
}

void Label::setVerticalAlignment(TextVAlignment a) {
    m_vAlign = a;
    m_cacheDirty = true;
}

namespace {

struct Metrics {
    TTF_Font* font = nullptr;
    TTF_Font* stroke = nullptr;
    int height = 0;  // of one line, glyph box
    int skip = 0;    // from one line's top to the next
};

Metrics metricsFor(const std::string& fontFile, float fontSize, int outline) {
    Metrics m;
    const int px = static_cast<int>(std::lround(fontSize));
    m.font = fontFor(fontFile, px, 0);
    if (!m.font) return m;
    if (outline > 0) m.stroke = fontFor(fontFile, px, outline);
    m.height = TTF_FontHeight(m.font);
    m.skip = std::max(TTF_FontLineSkip(m.font), m.height);
    return m;
}

}  // namespace

void Label::relayout() {
    m_cacheDirty = true;
    m_lines.clear();
    const Metrics m = metricsFor(m_font, m_fontSize, m_outline);
    if (!m.font) {
        setContentSize(Size(0, 0));
        return;
    }
    if (!m_text.empty()) {
        // The outline grows each glyph by its size on every side; the box
        // must hold that too.
        const int maxWidth = static_cast<int>(std::floor(m_dimensions.width)) - 2 * m_outline;
        size_t start = 0;
        while (true) {
            size_t end = m_text.find('\n', start);
            std::string para = m_text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (m_dimensions.width > 0) {
                for (auto& l : breakParagraph(m.font, para, std::max(1, maxWidth))) m_lines.push_back(std::move(l));
            } else {
                m_lines.push_back(para);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    int widest = 0;
    for (const auto& l : m_lines) widest = std::max(widest, textWidth(m.font, l));
    const int n = static_cast<int>(m_lines.size());
    const float textW = n ? static_cast<float>(widest + 2 * m_outline) : 0;
    const float textH = n ? static_cast<float>((n - 1) * m.skip + m.height + 2 * m_outline) : 0;
    setContentSize(Size(m_dimensions.width > 0 ? m_dimensions.width : textW,
                        m_dimensions.height > 0 ? m_dimensions.height : textH));
}

void Label::draw(Renderer& renderer, const Transform& nodeToWorld) {
    const Size& size = getContentSize();
    if (m_lines.empty() || size.width <= 0 || size.height <= 0) return;
    if (m_cacheDirty) {
        m_cacheDirty = false;
        if (m_cache) m_cache->release();
        m_cache = nullptr;
        const Metrics m = metricsFor(m_font, m_fontSize, m_outline);
        if (!m.font) return;
        const int n = static_cast<int>(m_lines.size());
        const int blockH = (n - 1) * m.skip + m.height + 2 * m_outline;
        const int w = static_cast<int>(std::ceil(size.width));
        // Text taller than its box spills out of it rather than being cut.
        const int h = std::max(static_cast<int>(std::ceil(size.height)), blockH);
        SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!target) return;
        SDL_FillRect(target, nullptr, 0);
        int top = 0;
        if (m_vAlign == TextVAlignment::Center) top = (h - blockH) / 2;
        if (m_vAlign == TextVAlignment::Bottom) top = h - blockH;
        // Every stroke first, then every fill, so no line's outline covers
        // the glyphs of the line above.
        for (int pass = (m.stroke ? 0 : 1); pass < 2; ++pass) {
            for (int i = 0; i < n; ++i) {
                const std::string& line = m_lines[i];
                if (line.empty()) continue;
                const int lineW = textWidth(m.font, line) + 2 * m_outline;
                int left = 0;
                if (m_hAlign == TextHAlignment::Center) left = (w - lineW) / 2;
                if (m_hAlign == TextHAlignment::Right) left = w - lineW;
                const int y = top + i * m.skip;
                if (pass == 0) {
                    if (SDL_Surface* s = renderLine(m.stroke, line, m_outlineColor)) {
                        blendOnto(target, s, left, y, m_outlineColor.a);
                        SDL_FreeSurface(s);
                    }
                } else if (SDL_Surface* s = renderLine(m.font, line, m_textColor)) {
                    blendOnto(target, s, left + m_outline, y + m_outline, m_textColor.a);
                    SDL_FreeSurface(s);
                }
            }
        }
        m_cache = Texture::createFromSurface(target);
        if (m_cache) m_cache->retain();
    }
    if (!m_cache) return;
    // One texture pixel per scene unit. The texture is the box, or taller
    // when the text spills, and then stands as the vertical alignment says.
    const float w = static_cast<float>(m_cache->getPixelsWide());
    const float h = static_cast<float>(m_cache->getPixelsHigh());
    float y1 = size.height;
    if (h > std::ceil(size.height)) {
        if (m_vAlign == TextVAlignment::Center) y1 = (size.height + h) / 2;
        if (m_vAlign == TextVAlignment::Bottom) y1 = h;
    }
    const float y0 = y1 - h;
    const Vec2 corners[4] = {nodeToWorld.apply({0, y0}), nodeToWorld.apply({w, y0}), nodeToWorld.apply({w, y1}),
                             nodeToWorld.apply({0, y1})};
    if (!renderer.isVisible(boundingBox(corners))) return;
    static const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    renderer.drawTexturedQuad(m_cache, corners, uvs, Color4(getColor(), getOpacity()));
}

}  // namespace engine
