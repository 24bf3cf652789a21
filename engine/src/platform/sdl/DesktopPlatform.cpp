#include "engine/platform/icu/IcuLineBreakFinder.h"
#include "engine/platform/sdl/SdlFontRasterizer.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {
namespace sdl {

Platform desktopPlatform(bool withSound) {
    Platform p;
    if (withSound) p.audio = openAudioDevice();
    p.http = makeHttpTransport();
    p.fonts = makeSdlFontRasterizer();
    p.lineBreaks = makeIcuLineBreakFinder();
    p.images = makeSdlImageCodec();
    return p;
}

}  // namespace sdl
}  // namespace engine
