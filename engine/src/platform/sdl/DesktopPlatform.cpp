#include "engine/platform/icu/IcuLineBreakFinder.h"
#include "engine/platform/sdl/SdlFontRasterizer.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {
namespace sdl {

Platform desktopPlatform(bool withWindow) {
    Platform p;
    if (withWindow) {
        p.audio = openAudioDevice();
        p.urls = makeUrlOpener();
    }
    p.http = makeHttpTransport();
    p.storage = makeStorage();
    p.fonts = makeSdlFontRasterizer();
    p.lineBreaks = makeIcuLineBreakFinder();
    p.images = makeSdlImageCodec();
    return p;
}

}  // namespace sdl
}  // namespace engine
