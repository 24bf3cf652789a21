#pragma once
#include "engine/platform/DeviceTexture.h"

namespace engine {

// Pixels a graphics device draws into instead of its output while the target
// is bound; drawn like any texture of that device afterwards.
class RenderTarget : public DeviceTexture {
public:
    using DeviceTexture::DeviceTexture;
};

}  // namespace engine
