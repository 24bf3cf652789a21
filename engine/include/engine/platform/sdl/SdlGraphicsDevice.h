#pragma once
#include <memory>

struct SDL_Window;

namespace engine {

class GraphicsDevice;

// Drawing through SDL. Off-screen, into an RGBA surface of the given size,
// drawn as SDL's software renderer draws, pixel for pixel (rectangles take a
// fast path of their own). Into a window, with SDL's accelerated renderer, or
// when there is none the same as off-screen, copied to the window at each
// present. Null when it cannot be made.
std::unique_ptr<GraphicsDevice> makeSdlOffscreenDevice(int width, int height);
std::unique_ptr<GraphicsDevice> makeSdlWindowDevice(SDL_Window* window);

}  // namespace engine
