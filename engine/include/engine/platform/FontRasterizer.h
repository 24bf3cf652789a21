#pragma once
#include <memory>
#include <string>

namespace engine {

class FontFace;

// Opens fonts for the text code: the platform's glyph rasteriser sits behind
// it (SDL_ttf on the desktop). It must outlive every face it opened.
// openFace may run on a quiet background worker (BackgroundWorkers::
// startQuietly) while the main thread draws with faces opened before; a
// platform whose workers run on the main thread needs nothing for that.
class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // The font file at fullPath at pixelSize, its glyphs stroked by an outline
    // of that many pixels when outline > 0; null when it cannot be opened.
    virtual std::unique_ptr<FontFace> openFace(const std::string& fullPath, int pixelSize, int outline) = 0;
};

}  // namespace engine
