#pragma once
#include <memory>

namespace engine {

class FontRasterizer;

// Fonts through SDL_ttf (FreeType, shaped by HarfBuzz). When SDL_ttf cannot
// start, no face opens: text then measures and draws nothing.
std::unique_ptr<FontRasterizer> makeSdlFontRasterizer();

}  // namespace engine
