#pragma once
#include <memory>

#include "engine/Application.h"

// The application object: display scale, language and sound flag, the
// resource folders and the shared sprite sheet; runs the splash.
class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    // The running application object (a typed accessor on the engine's singleton).
    static GameApplication* getInstance();

    virtual float getScaleDisplay() const { return scaleDisplay; }
    virtual bool getIsJapanese() const { return isJapanese; }
    virtual bool getIsMusic() const { return isMusic; }

    // Toggles the sound flag, stores and flushes it, then applies it.
    void setMusicStatus();
    // Reads the stored sound flag (default on) and sets the effects volume.
    void changeMusicStatus();

    void initContextAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

private:
    float scaleDisplay = 1.0f;
    bool isJapanese = false;
    bool isMusic = true;
    // The view made at launch when the engine had none.
    std::unique_ptr<engine::View> ownView;
};
