#pragma once
#include <memory>
#include <string>

namespace engine {

// Open fonts, one per (file, pixel size, outline): changing the size or
// outline of an open font would flush its glyphs. The engine context owns it;
// the fonts close with it.
class FontCache {
public:
    // The current engine context's cache.
    static FontCache* getInstance();
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The font at a full path (a TTF_Font*), opened on first use; null when
    // it cannot be opened (and that is remembered too).
    void* font(const std::string& path, int size, int outline);

private:
    struct Fonts;
    std::unique_ptr<Fonts> m_fonts;
};

}  // namespace engine
