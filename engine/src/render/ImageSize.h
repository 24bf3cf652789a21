#pragma once
#include <string_view>

namespace engine {
namespace render {

// The pixel size a PNG or JPEG file states in its header, without decoding
// it; false for anything else, or a header cut short. The pixels may still
// turn out unreadable.
bool readImageSize(std::string_view bytes, int& width, int& height);

}  // namespace render
}  // namespace engine
