#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/Object.h"

namespace engine {

// A bitmap. Pixels are kept in memory; the GPU copy for a renderer is made
// on first draw. Texture size in scene units is its pixel size divided by the
// director's content scale factor.
class Texture : public Object {
public:
    // Loads an image file (PNG, JPEG); null when it cannot be read.
    static Texture* createFromFile(const std::string& fullPath);
    // Tightly packed RGBA8, top row first.
    static Texture* createFromRgba(const uint8_t* pixels, int width, int height);
    // From an SDL_Surface* (taken over).
    static Texture* createFromSurface(void* sdlSurface);
    ~Texture() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    const std::string& getPath() const { return m_path; }
    // The SDL_Texture* for the renderer's SDL_Renderer*, made on first use.
    void* nativeTextureFor(void* sdlRenderer);
    void* surface() const { return m_surface; }
    // Forgets the GPU copies made for an SDL_Renderer* that is going away
    // (SDL frees them with it).
    static void releaseGpuCopiesFor(void* sdlRenderer);

private:
    Texture() = default;
    void* m_surface = nullptr;   // SDL_Surface*
    void* m_gpu = nullptr;       // SDL_Texture*
    void* m_gpuOwner = nullptr;  // SDL_Renderer* of m_gpu
    int m_width = 0, m_height = 0;
    std::string m_path;
};

// Textures by file name, resolved through the search paths. The engine
// context owns it.
class TextureCache {
public:
    // The current engine context's cache.
    static TextureCache* getInstance();
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    // Loads once; null when the file is missing or unreadable.
    Texture* addImage(const std::string& fileName);
    Texture* getTextureForKey(const std::string& fileName) const;
    // Keeps a texture made in code under a name, as if loaded from that file.
    void addTexture(Texture* texture, const std::string& key);
    void removeTextureForKey(const std::string& fileName);
    void removeAll();

private:
    std::map<std::string, Texture*> m_textures;  // each retained
};

}  // namespace engine
