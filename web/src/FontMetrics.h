#pragma once
#include <cstdint>
#include <string>

// The vertical metrics of a TrueType or OpenType font, read from its own
// tables (head: units per em; hhea: ascender, descender, line gap), so that
// lines get the same height and baseline whoever draws the glyphs.
struct FontMetrics {
    int unitsPerEm = 0;
    int ascender = 0;   // above the baseline, font units
    int descender = 0;  // below it, negative
    int lineGap = 0;

    // False when bytes hold no such tables.
    bool read(const std::string& bytes);

    // In pixels at a pixel size, rounded outward to whole pixels.
    int ascentPixels(int size) const;
    int lineHeightPixels(int size) const;
    int lineSkipPixels(int size) const;
};
