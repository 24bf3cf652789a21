#pragma once
// Small helpers for the drawing tests: textures made in code and pixel reads.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace drawtest {

constexpr const char* kFont = "/usr/share/fonts/opentype/mplus/Mplus2-Medium.otf";

struct Rgba {
    int r, g, b, a;
    bool near(const Rgba& o, int tolerance = 3) const {
        return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance && std::abs(b - o.b) <= tolerance;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255}, kMagenta{255, 0, 255, 255};

// A texture of w x h pixels whose colour at (x, y) (top row first) comes from fn.
template <class Fn>
std::shared_ptr<engine::Texture> makeTexture(int w, int h, Fn fn) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba c = fn(x, y);
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c.r), p[1] = static_cast<uint8_t>(c.g), p[2] = static_cast<uint8_t>(c.b),
            p[3] = static_cast<uint8_t>(c.a);
        }
    return engine::Texture::fromImage(engine::Image{w, h, std::move(px)});
}

// The pixel at (x, y) in screenshot coordinates (origin top-left).
struct Frame {
    std::vector<uint8_t> pixels;
    int width = 0;
    Rgba at(int x, int y) const {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

// Draws the running scene now and reads it back.
inline Frame draw() {
    auto* d = engine::Director::getInstance();
    d->drawScene();
    return Frame{d->getRenderer()->readPixels().pixels, d->getRenderer()->width()};
}

// A running scene holding the given nodes (world = scene coordinates).
inline engine::Scene* runScene(std::initializer_list<engine::Node*> nodes) {
    engine::Scene* scene = engine::Scene::create();
    for (engine::Node* n : nodes) scene->addChild(n);
    engine::Director::getInstance()->startWith(scene);
    return scene;
}

}  // namespace drawtest
