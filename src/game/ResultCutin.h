#pragma once
#include <memory>
#include <string>

#include "engine/scene/ColorLayer.h"
#include "engine/scene/Node.h"

namespace engine {
class TouchListener;
}

// The overlay laid over the game when it ends: score, best score, sharing,
// the review prompt on the fifth game, and the way back to the title.
class ResultCutin : public engine::ColorLayer {
public:
    static ResultCutin* create();
    ResultCutin();
    ~ResultCutin() override;
    bool init() override;

    void show(int score, std::string message);
    // Submits the score and every achievement the score has reached.
    void updateGameCenter(int score);
    const char* getTypeName() const override { return "ResultCutin"; }

private:
    std::shared_ptr<engine::TouchListener> touchListener;
};
