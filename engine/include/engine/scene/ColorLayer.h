#pragma once
#include "engine/core/Geometry.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;

// A solid rectangle that covers the window by default, anchor (0, 0).
class ColorLayer : public Node {
public:
    static ColorLayer* create(const Color4& color);
    using Node::init;
    // Sets colour and opacity from color and the size to the window's.
    bool init(const Color4& color);
    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "ColorLayer"; }
};

}  // namespace engine
