#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class ActionManager;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextInput;
class TouchDispatcher;
class View;

// Runs one scene at a time and the frame loop. The desktop program (window
// or headless runner) calls mainLoop(dt) once per frame; time is a
// parameter, so tests step the clock exactly. The engine context owns it.
class Director {
public:
    // The current engine context's director.
    static Director* getInstance();
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setView(View* view);  // not owned
    View* getView() const { return m_view; }
    // The view's frame size; the window size in scene units.
    Size getWinSize() const;

    // The factor between a bitmap's pixels and scene units: a texture of w
    // pixels is w / factor units wide.
    void setContentScaleFactor(float f) { m_contentScale = f; }
    float getContentScaleFactor() const { return m_contentScale; }

    // Runs scene at once when none is running; otherwise as replaceScene.
    void runWithScene(Scene* scene);
    // Takes effect at the start of the next frame; the old scene then leaves
    // (onExit, its actions stopped) and is released after that frame.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return m_running; }

    // A node drawn above the running scene, for engine overlays (ad
    // placeholders, the leaderboard). It is always running.
    Node* getOverlay();

    // Stopping the frame loop stops updates and drawing until started again.
    void stopAnimation() { m_animating = false; }
    void startAnimation() { m_animating = true; }
    bool isAnimating() const { return m_animating; }

    // One frame: pending scene change, main-thread queue, timers and
    // actions, drawing (when a renderer is set), after-draw callbacks,
    // autorelease drain.
    void mainLoop(float dt);
    // Virtual time in seconds since start, advanced by mainLoop.
    double getTotalTime() const { return m_time; }
    unsigned long getFrameCount() const { return m_frames; }

    void setRenderer(Renderer* renderer) { m_renderer = renderer; }  // not owned
    Renderer* getRenderer() const { return m_renderer; }
    // Runs fn once after the next frame has been drawn (screen capture).
    void runAfterNextDraw(std::function<void()> fn);
    // Draws the running scene and the overlay now (the frame loop does this).
    void drawScene();

    Scheduler* getScheduler() const { return m_scheduler.get(); }
    ActionManager* getActionManager() const { return m_actions.get(); }
    TouchDispatcher* getTouchDispatcher() const { return m_touches.get(); }
    TextInput* getTextInput() const { return m_textInput.get(); }

    // Releases the scenes, the overlay and whatever the managers still hold
    // (the context's teardown). The managers stay usable for the destructors
    // this runs.
    void releaseScenes();

private:
    void applySceneChange();

    View* m_view = nullptr;
    Renderer* m_renderer = nullptr;
    float m_contentScale = 1;
    Scene* m_running = nullptr;
    Scene* m_next = nullptr;
    std::vector<Scene*> m_retired;
    Node* m_overlay = nullptr;
    bool m_animating = true;
    double m_time = 0;
    unsigned long m_frames = 0;
    std::vector<std::function<void()>> m_afterDraw;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actions;
    std::unique_ptr<TouchDispatcher> m_touches;
    std::unique_ptr<TextInput> m_textInput;
};

}  // namespace engine
