#include <SDL.h>

#include "ShareHandOver.h"

namespace host {

// False when there is no window system to hold the text.
bool handOverShare(const std::string& message, const std::string&) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(message.c_str()) == 0;
}

}  // namespace host
