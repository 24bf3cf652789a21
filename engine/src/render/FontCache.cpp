/*
 * Opens TTF fonts on demand and keeps each one, keyed by path, size and outline, until the cache
 * is destroyed.
 */
#include "engine/FontCache.h"

#include <SDL_ttf.h>

#include <map>
#include <tuple>

#include "engine/EngineContext.h"
#include "render/SdlLibraries.h"

namespace engine {

struct FontCache::Fonts {
    std::map<std::tuple<std::string, int, int>, TTF_Font*> open;
};

FontCache* FontCache::getInstance() { return &EngineContext::current().fonts(); }

FontCache::FontCache() : m_fonts(std::make_unique<Fonts>()) {}

FontCache::~FontCache() {
    for (auto& entry : m_fonts->open)
        if (entry.second) TTF_CloseFont(entry.second);
}

// The cache keeps ownership of the returned font; callers must not close it.
void* FontCache::font(const std::string& path, int size, int outline) {
    if (path.empty() || size <= 0 || !render::ensureTtf()) return nullptr;
    const auto key = std::make_tuple(path, size, outline);
    auto it = m_fonts->open.find(key);
    if (it != m_fonts->open.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (font && outline > 0) TTF_SetFontOutline(font, outline);
    // A failed open is stored as null too, so the same key is not tried again.
    m_fonts->open.emplace(key, font);
    return font;
}

}  // namespace engine
