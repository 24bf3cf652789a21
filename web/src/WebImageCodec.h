#pragma once
#include "engine/platform/ImageCodec.h"

// PNG and JPEG through the stb image libraries compiled in: the page has no
// synchronous decoder of its own, and a canvas round trip would change the
// colour of pixels that are not opaque.
class WebImageCodec final : public engine::ImageCodec {
public:
    bool decode(std::string_view bytes, engine::Image& out) override;
    std::string encode(const engine::Image& image, Format format, int quality) override;
};
