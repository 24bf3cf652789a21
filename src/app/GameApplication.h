#pragma once
#include <memory>

#include "engine/core/Application.h"
#include "engine/core/EngineConfig.h"
#include "engine/scene/View.h"

// The application object: display scale, language and sound flag, the
// resource folders and the shared sprite sheet; runs the splash.
class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    // The running application object (a typed accessor on the engine's singleton).
    static GameApplication* getInstance();
    // What the game tells the engine before it starts: its names, the
    // settings file, the font, and the window buffers it asks for.
    static engine::EngineConfig engineConfig();

    virtual float getScaleDisplay() const { return scaleDisplay; }
    virtual bool getIsJapanese() const { return isJapanese; }
    virtual bool getIsMusic() const { return isMusic; }

    // Toggles the sound flag, stores and flushes it, then applies it.
    void setMusicStatus();
    // Reads the stored sound flag (default on) and sets the effects volume.
    void changeMusicStatus();

    // Loads the sprite sheet the game scene draws from, unless it is loaded:
    // nothing before the game uses it, so the start-up does not read it.
    void loadSheet();

    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;

private:
    float scaleDisplay = 1.0f;
    bool isJapanese = false;
    bool isMusic = true;
    // The view made at launch when the engine had none.
    std::unique_ptr<engine::View> ownView;
};
