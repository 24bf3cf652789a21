#include "engine/text/FontCache.h"

#include "engine/platform/FontFace.h"
#include "engine/platform/FontRasterizer.h"

namespace engine {

FontCache::FontCache(FontRasterizer& rasterizer) : m_rasterizer(rasterizer) {}

FontCache::~FontCache() = default;

FontFace* FontCache::face(const std::string& fullPath, int pixelSize, int outline) {
    if (fullPath.empty() || pixelSize <= 0) return nullptr;
    auto key = std::make_tuple(fullPath, pixelSize, outline);
    auto it = m_faces.find(key);
    if (it == m_faces.end()) it = m_faces.emplace(std::move(key), m_rasterizer.openFace(fullPath, pixelSize, outline)).first;
    return it->second.get();
}

void FontCache::clear() { m_faces.clear(); }

}  // namespace engine
