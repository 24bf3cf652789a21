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
    // The face stays valid until clear() or the cache's end. A face being
    // opened in the background is waited for (or opened here, when no worker
    // has begun).
    FontFace* face(const std::string& fullPath, int pixelSize, int outline);
    // Starts opening a face on a background worker of the engine context, so
    // that the first face() of it finds it open: a font file is read and a
    // face opened in some tenths of a millisecond. Without threads the face
    // opens at its first use, as unprepared ones do. The worker also draws
    // sampleText, if any: the first text of a script a face sets up its shaper
    // for, which costs as much as opening it, and the glyphs it draws are
    // then ready for the label that shows the text.
    void prepare(const std::string& fullPath, int pixelSize, int outline, const std::string& sampleText = {});
    void clear();

private:
    struct Opening;
    using Key = std::tuple<std::string, int, int>;

    FontRasterizer& m_rasterizer;
    std::map<Key, std::unique_ptr<FontFace>> m_faces;
    std::map<Key, std::shared_ptr<Opening>> m_opening;
};

}  // namespace engine
