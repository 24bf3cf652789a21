/*
 * Shares textures under the name they were requested by, not the resolved path, and keeps each
 * alive until it is removed, replaced or cleared.
 */
#include "engine/render/TextureCache.h"

#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"
#include "engine/render/Texture.h"

namespace engine {

TextureCache* TextureCache::getInstance() { return &EngineContext::current().textures(); }

std::shared_ptr<Texture> TextureCache::load(const std::string& fileName) {
    if (auto t = find(fileName)) return t;
    auto t = Texture::fromFile(Files::getInstance()->findFile(fileName));
    // Failures are not stored, so the next request tries the file again.
    if (t) m_textures[fileName] = t;
    return t;
}

std::shared_ptr<Texture> TextureCache::find(const std::string& key) const {
    auto it = m_textures.find(key);
    return it == m_textures.end() ? nullptr : it->second;
}

// A null texture is ignored and leaves an existing entry in place.
void TextureCache::insert(const std::string& key, std::shared_ptr<Texture> texture) {
    if (texture) m_textures[key] = std::move(texture);
}

void TextureCache::remove(const std::string& key) { m_textures.erase(key); }

void TextureCache::clear() { m_textures.clear(); }

}  // namespace engine
