#include "render/SdlLibraries.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

namespace engine {
namespace render {

bool ensureTtf() {
    static bool ok = TTF_WasInit() > 0 || TTF_Init() == 0;
    return ok;
}

void ensureImage() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

}  // namespace render
}  // namespace engine
