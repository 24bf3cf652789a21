#pragma once
#include "engine/Node.h"

// The first scene: a pulsing logo while a worker thread preloads the sounds.
class SplashScene : public engine::ColorLayer {
public:
    static engine::Scene* createScene();
    static SplashScene* create();
    bool init() override;
    const char* getTypeName() const override { return "SplashScene"; }
};
