/*
 * Passes a URL to the system through SDL_OpenURL; true means that the request was launched, not
 * that a page was shown.
 */
#include <SDL.h>

#include <memory>

#include "engine/platform/UrlOpener.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace engine {
namespace sdl {

namespace {
class SdlUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }
};
}  // namespace

std::unique_ptr<UrlOpener> makeUrlOpener() { return std::make_unique<SdlUrlOpener>(); }

}  // namespace sdl
}  // namespace engine
