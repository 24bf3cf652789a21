#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// One font opened at one pixel size (and outline), as the platform measures
// and draws it. Main thread only.
//
// Text is UTF-8; a "character" is one valid sequence, or one byte of a broken
// sequence, the same as the shared layout code counts them.
class FontFace {
public:
    // Straight (not premultiplied) RGBA8, tightly packed, top row first.
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
    };

    virtual ~FontFace() = default;

    // Height of one line's glyph box, and the distance from one line's top to
    // the next.
    virtual int lineHeight() const = 0;
    virtual int lineSkip() const = 0;
    // The width of text set as one line: the width that rasterizeLine draws,
    // shaping and kerning included. The layout trusts only this for a fit.
    virtual int measure(std::string_view text) = 0;
    // Appends the advance of each character of text to out. Their running sum
    // estimates measure() of a prefix: off by a few pixels (kerning, the ink of
    // the last glyph) is fine, but the layout takes a line estimated a quarter
    // wider than its box as too wide without measuring it.
    virtual void appendAdvances(std::string_view text, std::vector<int>& out) = 0;
    // text set as one line in colour (opaque; coverage in alpha),
    // lineHeight() rows high; empty when it cannot be drawn.
    virtual Bitmap rasterizeLine(std::string_view text, const Color3& colour) = 0;
};

}  // namespace engine
