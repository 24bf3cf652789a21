#pragma once
#include <memory>
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"

namespace engine {
class TouchListener;
}

// A half-dark layer with a spinning mark that takes every touch while it is
// in the scene. Its user adds it above what it must block and removes it
// when the work is done.
class ProgressIndicator : public engine::ColorLayer {
public:
    static ProgressIndicator* create();
    ~ProgressIndicator() override;
    bool init() override;
    const char* getTypeName() const override { return "ProgressIndicator"; }

private:
    std::shared_ptr<engine::TouchListener> touchListener;
};
