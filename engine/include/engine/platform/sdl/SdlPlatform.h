#pragma once
#include <memory>

#include "engine/platform/Platform.h"

namespace engine {

class AudioDevice;
class HttpTransport;
class Storage;
class UrlOpener;

namespace sdl {

// The desktop's pieces of the platform, on SDL and its libraries.

// SDL_mixer on the default output; null when no device opens.
std::unique_ptr<AudioDevice> openAudioDevice();
// For a process that is about to end: a sound device made here goes silent
// when it is destroyed but stays open, and the audio subsystem with it, for
// the end of the process to close. Closing waits until the sound server next
// asks for samples, which some servers do only every second or two; nothing
// is lost by not waiting. Then SDL_Quit must not run either (it would close
// the device all the same): quit the other subsystems one by one.
void leaveSoundOpenAtExit();
// libcurl on a worker thread of its own.
std::unique_ptr<HttpTransport> makeHttpTransport();
// The writable folders of the XDG base directory rules.
std::unique_ptr<Storage> makeStorage();
// The desktop's browser, through SDL_OpenURL.
std::unique_ptr<UrlOpener> makeUrlOpener();
// Every piece of the desktop: SDL_ttf fonts, ICU line breaks, libcurl; with
// a window also SDL_mixer and the browser (without one, the silent
// stand-in, and addresses are only recorded).
Platform desktopPlatform(bool withWindow);

}  // namespace sdl
}  // namespace engine
