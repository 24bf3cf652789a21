#pragma once
#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture;

// Textures by file name, found through the search folders. A texture removed
// from the cache lives on while a sprite still shows it.
class TextureCache {
public:
    // The current engine context's cache.
    static TextureCache* getInstance();

    // Loads the file once; null when it is missing or unreadable.
    std::shared_ptr<Texture> load(const std::string& fileName);
    std::shared_ptr<Texture> find(const std::string& key) const;
    // Keeps a texture made in code under key, as if loaded from that file.
    void insert(const std::string& key, std::shared_ptr<Texture> texture);
    void remove(const std::string& key);
    void clear();

private:
    std::map<std::string, std::shared_ptr<Texture>> m_textures;
};

}  // namespace engine
