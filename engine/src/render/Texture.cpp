#include "engine/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <map>
#include <set>

#include "engine/EngineContext.h"
#include "engine/Files.h"
#include "render/SdlLibraries.h"

namespace engine {

namespace {

// Every texture alive, so that a renderer going away can reach their GPU copies.
std::set<Texture*>& liveTextures() {
    static auto& textures = *new std::set<Texture*>();  // never destroyed: textures may outlive statics
    return textures;
}

// Pixels are always kept as RGBA32 so that drawing and tests read one layout.
SDL_Surface* toRgba(SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32) return surface;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    return converted;
}

}  // namespace

Texture* Texture::createFromFile(const std::string& fullPath) {
    if (fullPath.empty()) return nullptr;
    render::ensureImage();
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    Texture* t = createFromSurface(surface);
    if (t) t->m_path = fullPath;
    return t;
}

Texture* Texture::createFromRgba(const uint8_t* pixels, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    pixels + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    SDL_UnlockSurface(surface);
    return createFromSurface(surface);
}

Texture* Texture::createFromSurface(void* sdlSurface) {
    SDL_Surface* surface = toRgba(static_cast<SDL_Surface*>(sdlSurface));
    if (!surface) return nullptr;
    auto* t = new Texture();
    t->m_surface = surface;
    t->m_width = surface->w;
    t->m_height = surface->h;
    liveTextures().insert(t);
    t->autorelease();
    return t;
}

Texture::~Texture() {
    liveTextures().erase(this);
    if (m_gpu) SDL_DestroyTexture(static_cast<SDL_Texture*>(m_gpu));
    if (m_surface) SDL_FreeSurface(static_cast<SDL_Surface*>(m_surface));
}

void* Texture::nativeTextureFor(void* sdlRenderer) {
    if (!sdlRenderer || !m_surface) return nullptr;
    if (m_gpu && m_gpuOwner == sdlRenderer) return m_gpu;
    // One copy at a time: a texture drawn by a second renderer moves there.
    if (m_gpu) SDL_DestroyTexture(static_cast<SDL_Texture*>(m_gpu));
    SDL_Texture* gpu = SDL_CreateTextureFromSurface(static_cast<SDL_Renderer*>(sdlRenderer),
                                                    static_cast<SDL_Surface*>(m_surface));
    if (gpu) {
        SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(gpu, SDL_ScaleModeLinear);
    }
    m_gpu = gpu;
    m_gpuOwner = gpu ? sdlRenderer : nullptr;
    return m_gpu;
}

void Texture::releaseGpuCopiesFor(void* sdlRenderer) {
    for (Texture* t : liveTextures()) {
        if (t->m_gpuOwner != sdlRenderer) continue;
        SDL_DestroyTexture(static_cast<SDL_Texture*>(t->m_gpu));
        t->m_gpu = nullptr;
        t->m_gpuOwner = nullptr;
    }
}

// --- cache

TextureCache* TextureCache::getInstance() { return &EngineContext::current().textures(); }

TextureCache::~TextureCache() { removeAll(); }

Texture* TextureCache::addImage(const std::string& fileName) {
    if (Texture* t = getTextureForKey(fileName)) return t;
    const std::string path = Files::getInstance()->fullPathForFilename(fileName);
    Texture* t = Texture::createFromFile(path);
    if (!t) return nullptr;
    addTexture(t, fileName);
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& fileName) const {
    auto& textures = m_textures;
    auto it = textures.find(fileName);
    return it == textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(Texture* texture, const std::string& key) {
    if (!texture) return;
    auto& textures = m_textures;
    texture->retain();
    auto it = textures.find(key);
    if (it != textures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        textures.emplace(key, texture);
    }
}

void TextureCache::removeTextureForKey(const std::string& fileName) {
    auto& textures = m_textures;
    auto it = textures.find(fileName);
    if (it == textures.end()) return;
    Texture* t = it->second;
    textures.erase(it);
    t->release();
}

void TextureCache::removeAll() {
    auto textures = std::move(m_textures);
    m_textures.clear();
    for (auto& entry : textures) entry.second->release();
}

}  // namespace engine
