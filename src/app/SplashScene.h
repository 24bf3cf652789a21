#pragma once
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

// The first scene: a pulsing logo while a worker thread preloads the sounds.
class SplashScene : public engine::ColorLayer {
public:
    static engine::Scene* createScene();
    static SplashScene* create();
    bool init() override;
    const char* getTypeName() const override { return "SplashScene"; }
};
