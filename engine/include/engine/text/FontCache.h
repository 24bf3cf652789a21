#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace engine {

class FontFace;
class FontRasterizer;

// The fonts that labels draw with, one face per (file, pixel size, outline),
// opened on first use and kept: changing the size or outline of an open font
// would throw its glyphs away. The rasterizer must outlive the cache.
class FontCache {
public:
    explicit FontCache(FontRasterizer& rasterizer);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // Null when the file cannot be opened (remembered, not retried).
    // The face stays valid until clear() or the cache's end.
    FontFace* face(const std::string& fullPath, int pixelSize, int outline);
    void clear();

private:
    FontRasterizer& m_rasterizer;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<FontFace>> m_faces;
};

}  // namespace engine
