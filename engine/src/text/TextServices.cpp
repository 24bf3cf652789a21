/*
 * Builds the rasterizer, font cache and line-break finder together on first use and hands out
 * references into that one set.
 */
#include "text/TextServices.h"

#include <memory>

#include "engine/platform/FontRasterizer.h"
#include "engine/platform/LineBreakFinder.h"
#include "engine/platform/icu/IcuLineBreakFinder.h"
#include "engine/platform/sdl/SdlFontRasterizer.h"
#include "engine/text/FontCache.h"

namespace engine {
namespace text {

namespace {

struct Services {
    std::unique_ptr<FontRasterizer> rasterizer = makeSdlFontRasterizer();
    // Must stay below rasterizer: members are initialised in declaration order, and the cache is
    // built from *rasterizer.
    FontCache fonts{*rasterizer};
    std::unique_ptr<LineBreakFinder> lineBreaks = makeIcuLineBreakFinder();
};

Services& services() {
    static Services& s = *new Services();
    return s;
}

}  // namespace

FontCache& fonts() { return services().fonts; }
LineBreakFinder& lineBreaks() { return *services().lineBreaks; }

}  // namespace text
}  // namespace engine
