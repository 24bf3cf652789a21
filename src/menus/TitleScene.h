#pragma once
#include "engine/Node.h"

namespace engine {
class Button;
}

// The hub: start, ranking, rules, credits, sound; the opening and the promotion.
class TitleScene : public engine::ColorLayer {
public:
    // withInterstitial: entered from a result, so ask for an interstitial ad.
    static engine::Scene* createScene(bool withInterstitial);
    static TitleScene* create();
    bool init() override;
    void updateSoundButton();
    const char* getTypeName() const override { return "TitleScene"; }

private:
    engine::Button* soundButton = nullptr;
};
