#pragma once
#include <vector>

#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
class Button;
}

// The hub: start, ranking, rules, credits, sound; the opening and the promotion.
class TitleScene : public engine::ColorLayer {
public:
    // withInterstitial: entered from a result, so ask for an interstitial ad.
    static engine::Scene* createScene(bool withInterstitial);
    static TitleScene* create();
    // Opens the fonts and starts decoding the images of the title's first
    // frame in the background, while the scenes before it show.
    static void prepareFirstFrame();
    bool init() override;
    void updateSoundButton();
    const char* getTypeName() const override { return "TitleScene"; }

private:
    // The maker's icon travels along the bottom edge; rowX are the x of the
    // four row buttons, between which it stops.
    void startPromotion(const std::vector<float>& rowX);
    // Banner of the maker's app number `app`, dropped at `stop`.
    void dropBanner(int app, const engine::Vec2& stop);

    engine::Button* soundButton = nullptr;
};
