#pragma once
// The font cache and the line-break finder that labels use, with the
// platform's rasterizer behind the cache. They belong to the engine context;
// until it holds them, one set serves the process and is never torn down, so
// no exit-time destructor races a label that is still being released.

namespace engine {

class FontCache;
class LineBreakFinder;

namespace text {

FontCache& fonts();
LineBreakFinder& lineBreaks();

}  // namespace text
}  // namespace engine
