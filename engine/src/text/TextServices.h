#pragma once
// The font cache and the line-break finder that labels use: the current
// engine context's, with the platform's rasterizer behind the cache.

namespace engine {

class FontCache;
class LineBreakFinder;

namespace text {

FontCache& fonts();
LineBreakFinder& lineBreaks();

}  // namespace text
}  // namespace engine
