#pragma once
#include <memory>

#include "engine/platform/Platform.h"

namespace engine {

class AudioDevice;
class HttpTransport;

namespace sdl {

// The desktop's pieces of the platform, on SDL and its libraries.

// SDL_mixer on the default output; null when no device opens.
std::unique_ptr<AudioDevice> openAudioDevice();
// libcurl on a worker thread of its own.
std::unique_ptr<HttpTransport> makeHttpTransport();
// Every piece of the desktop: SDL_ttf fonts, ICU line breaks, libcurl, and
// SDL_mixer when withSound (else the silent stand-in).
Platform desktopPlatform(bool withSound);

}  // namespace sdl
}  // namespace engine
