#include "engine/scene/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Object.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TextInput.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace engine {

namespace {
void leave(Node* node) {
    if (node->isRunning()) node->onDetached();
    node->cleanup();
}

// The class name of what the scene shows: its first child (the layer), or
// the scene itself when it is empty.
const char* sceneName(Scene* scene) {
    const auto& children = scene->getChildren();
    return children.empty() ? scene->getTypeName() : children.front()->getTypeName();
}
}  // namespace

Director* Director::getInstance() { return &EngineContext::current().director(); }

Director::Director()
    : m_scheduler(std::make_unique<Scheduler>()),
      m_actions(std::make_unique<ActionManager>()),
      m_touches(std::make_unique<TouchDispatcher>()),
      m_textInput(std::make_unique<TextInput>()) {}

Director::~Director() = default;

void Director::releaseScenes() {
    m_frameLoopRunning = true;
    m_next.reset();
    if (Ref<Scene> running = std::move(m_running)) leave(running.get());
    std::vector<Ref<Scene>>().swap(m_retired);
    if (Ref<Node> overlay = std::move(m_overlay)) leave(overlay.get());
    m_afterDraw.clear();
    AutoreleasePool::drain();
    // Fresh managers first; the old ones then release what is left in them,
    // and the destructors that runs find managers in place.
    std::unique_ptr<TextInput> textInput = std::move(m_textInput);
    m_textInput = std::make_unique<TextInput>();
    textInput.reset();
    std::unique_ptr<TouchDispatcher> touches = std::move(m_touches);
    m_touches = std::make_unique<TouchDispatcher>();
    touches.reset();
    std::unique_ptr<ActionManager> actions = std::move(m_actions);
    m_actions = std::make_unique<ActionManager>();
    actions.reset();
    m_scheduler->clear();
    AutoreleasePool::drain();
    m_view = nullptr;
    m_renderer = nullptr;
}

void Director::setView(View* view) { m_view = view; }

Size Director::getSceneSize() const { return m_view ? m_view->getFrameSize() : Size(); }

void Director::startWith(Scene* scene) {
    if (!scene) return;
    if (m_running || m_next) {
        replaceScene(scene);
        return;
    }
    m_running = scene;
    m_runningShown = false;
    scene->onAttached();
    EventLog::record("scene", {{"scene", Value(sceneName(scene))}});
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    m_next = scene;
}

void Director::applySceneChange() {
    if (!m_next) return;
    Ref<Scene> next = std::move(m_next);
    if (m_running) {
        // Its actions and timers stop now; it is released after this frame,
        // so nothing of it is destroyed while its own code may be running.
        leave(m_running.get());
        m_retired.push_back(std::move(m_running));
    }
    m_running = std::move(next);
    m_runningShown = false;
    m_running->onAttached();
    EventLog::record("scene", {{"scene", Value(sceneName(m_running.get()))}});
    m_changed = true;
}

Node* Director::getOverlay() {
    if (!m_overlay) {
        m_overlay = Node::create();
        m_overlay->onAttached();
    }
    return m_overlay.get();
}

void Director::runFrame(float dt) {
    if (!m_frameLoopRunning) return;
    applySceneChange();
    const int queued = m_scheduler->runMainThreadQueue();
    const int fired = m_scheduler->update(dt);
    const int stepped = m_actions->update(dt);
    bool draw = m_drawRequested || !m_afterDraw.empty();
    if (m_drawPolicy == DrawPolicy::EveryFrame) draw = true;
    if (m_drawPolicy == DrawPolicy::WhenChanged)
        draw = draw || m_changed || queued > 0 || fired > 0 || stepped > 0;
    // A scene replaced during the frame is not drawn again: its successor is
    // drawn from the next frame, so the frame would be gone at once. One not
    // yet shown is drawn once, and what was asked for (a capture, a window
    // uncovered) is drawn all the same.
    if (m_next && m_runningShown && !m_drawRequested && m_afterDraw.empty()) draw = false;
    if (m_renderer && draw) {
        m_drawRequested = false;
        m_changed = false;
        drawScene();
        m_renderer->present();
        ++m_drawnFrames;
    }
    // Run even without a renderer, so that a waiting caller (screen capture)
    // hears back and can report the failure.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(m_afterDraw);
    for (auto& fn : callbacks)
        if (fn) fn();
    AutoreleasePool::drain();
    std::vector<Ref<Scene>>().swap(m_retired);
    m_time += dt;
    ++m_frames;
}

void Director::runAfterNextDraw(std::function<void()> fn) { m_afterDraw.push_back(std::move(fn)); }

void Director::drawScene() {
    if (!m_renderer) return;
    m_renderer->clear(Color4(0, 0, 0, 255));
    const Transform identity;
    if (m_running) {
        m_running->visit(*m_renderer, identity);
        m_runningShown = true;
    }
    if (m_overlay) m_overlay->visit(*m_renderer, identity);
}

}  // namespace engine
