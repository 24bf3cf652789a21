#pragma once
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    // A scene covers the window: its content size is the window size.
    static Scene* create();
    const char* getTypeName() const override { return "Scene"; }
    bool init() override;
};

}  // namespace engine
