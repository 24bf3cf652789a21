#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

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
// or headless runner) calls runFrame(dt) once per frame; time is a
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
    Size getSceneSize() const;

    // The factor between a bitmap's pixels and scene units: a texture of w
    // pixels is w / factor units wide.
    void setPixelScale(float f) { m_contentScale = f; }
    float getPixelScale() const { return m_contentScale; }

    // Runs scene at once when none is running; otherwise as replaceScene.
    void startWith(Scene* scene);
    // Takes effect at the start of the next frame; the old scene then leaves
    // (onDetached, its actions stopped) and is released after that frame.
    void replaceScene(Scene* scene);
    Scene* getCurrentScene() const { return m_running.get(); }

    // A node drawn above the running scene, for engine overlays (ad
    // placeholders, the leaderboard). It is always running.
    Node* getOverlay();

    // Stopping the frame loop stops updates and drawing until started again.
    void stopFrameLoop() { m_frameLoopRunning = false; }
    void startFrameLoop() { m_frameLoopRunning = true; }
    bool isFrameLoopRunning() const { return m_frameLoopRunning; }

    // Which frames runFrame draws. State advances every frame whatever the
    // policy; only the pixels of a frame that is not drawn are skipped. Under
    // any policy, a frame during which the scene was replaced is drawn only
    // when asked for or when the scene has not been drawn yet: the new scene
    // is drawn from the next frame.
    enum class DrawPolicy {
        EveryFrame,
        // A window: a frame in which nothing shown can have changed is neither
        // drawn nor presented (no scene change, queued work, timer, action,
        // input or reported change of a node).
        WhenChanged,
        // Headless: only frames asked for (requestDraw, runAfterNextDraw).
        WhenAsked,
    };
    void setDrawPolicy(DrawPolicy policy) { m_drawPolicy = policy; }
    // The next frame is drawn whatever the policy (a window uncovered).
    void requestDraw() { m_drawRequested = true; }
    // What is shown may have changed outside the frame loop's own steps
    // (input, a node changed); counts for WhenChanged.
    void noteChange() { m_changed = true; }
    // Frames drawn so far (for tests and benchmarks).
    unsigned long getDrawnFrameCount() const { return m_drawnFrames; }

    // One frame: pending scene change, main-thread queue, timers and
    // actions, drawing (when a renderer is set and the policy asks for it),
    // after-draw callbacks, autorelease drain.
    void runFrame(float dt);
    // Virtual time in seconds since start, advanced by runFrame.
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
    Ref<Scene> m_running;
    bool m_runningShown = false;  // drawn at least once
    Ref<Scene> m_next;
    std::vector<Ref<Scene>> m_retired;
    Ref<Node> m_overlay;
    bool m_frameLoopRunning = true;
    double m_time = 0;
    unsigned long m_frames = 0;
    unsigned long m_drawnFrames = 0;
    DrawPolicy m_drawPolicy = DrawPolicy::EveryFrame;
    bool m_drawRequested = false;
    bool m_changed = true;
    std::vector<std::function<void()>> m_afterDraw;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actions;
    std::unique_ptr<TouchDispatcher> m_touches;
    std::unique_ptr<TextInput> m_textInput;
};

}  // namespace engine
