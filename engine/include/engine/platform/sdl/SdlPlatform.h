#pragma once
#include <memory>

namespace engine {

class AudioDevice;
class HttpTransport;

namespace sdl {

// The desktop's pieces of the platform, on SDL and its libraries.

// SDL_mixer on the default output; null when no device opens.
std::unique_ptr<AudioDevice> openAudioDevice();
// libcurl on a worker thread of its own.
std::unique_ptr<HttpTransport> makeHttpTransport();

}  // namespace sdl
}  // namespace engine
