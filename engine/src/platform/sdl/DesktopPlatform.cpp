#include <SDL.h>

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
    // SDL keeps a thread's error text in storage of its own, freed only for
    // the threads SDL itself started: a worker that read a broken image
    // would leave it behind.
    p.endWorkerThread = [] { SDL_TLSCleanup(); };
    return p;
}

}  // namespace sdl
}  // namespace engine
