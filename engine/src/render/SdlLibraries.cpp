/*
 * Starts SDL_image's PNG and JPEG support on the first call; later calls return at once.
 */
#include "render/SdlLibraries.h"

#include <SDL_image.h>

namespace engine {
namespace render {

void ensureImage() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

}  // namespace render
}  // namespace engine
