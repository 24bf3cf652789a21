#pragma once
// Lazy start of the SDL satellite libraries, so that drawing works in tests
// and headless runs that never open a window. Main thread only.

namespace engine {
namespace render {

// IMG_Init for PNG and JPEG once; IMG_Load works without it, but the savers need it.
void ensureImage();

}  // namespace render
}  // namespace engine
