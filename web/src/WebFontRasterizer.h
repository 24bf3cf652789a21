#pragma once
#include <map>
#include <memory>
#include <string>

#include "FontMetrics.h"
#include "engine/platform/FontRasterizer.h"

// Glyphs drawn by the browser's canvas with the font file loaded as a
// FontFace by the page; line heights and baselines from the font's tables.
class WebFontRasterizer final : public engine::FontRasterizer {
public:
    std::unique_ptr<engine::FontFace> openFace(const std::string& fullPath, int pixelSize, int outline) override;

private:
    std::map<std::string, FontMetrics> m_metrics;  // by file
};
