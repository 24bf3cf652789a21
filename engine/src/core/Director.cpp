#include "engine/Director.h"

#include "engine/ActionManager.h"
#include "engine/EventLog.h"
#include "engine/Node.h"
#include "engine/Object.h"
#include "engine/Scheduler.h"
#include "engine/TextInput.h"
#include "engine/TouchDispatcher.h"
#include "engine/View.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Never destroyed: nodes that die during static destruction (held by other
// singletons) still find the director and its managers.
Director* g_director = nullptr;

void leave(Node* node) {
    if (node->isRunning()) node->onExit();
    node->cleanup();
}

// The class name of what the scene shows: its first child (the layer), or
// the scene itself when it is empty.
const char* sceneName(Scene* scene) {
    const auto& children = scene->getChildren();
    return children.empty() ? scene->getTypeName() : children.front()->getTypeName();
}
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

Director::Director()
    : m_scheduler(new Scheduler()),
      m_actions(new ActionManager()),
      m_touches(new TouchDispatcher()),
      m_textInput(new TextInput()) {}

Director::~Director() = default;

void Director::reset() {
    Director* d = getInstance();
    d->m_animating = true;
    if (d->m_next) {
        d->m_next->release();
        d->m_next = nullptr;
    }
    if (Scene* running = d->m_running) {
        d->m_running = nullptr;
        leave(running);
        running->release();
    }
    std::vector<Scene*> retired;
    retired.swap(d->m_retired);
    for (Scene* s : retired) s->release();
    if (Node* overlay = d->m_overlay) {
        d->m_overlay = nullptr;
        leave(overlay);
        overlay->release();
    }
    d->m_afterDraw.clear();
    AutoreleasePool::drain();
    // Fresh managers; the old ones release what is left in them (the new
    // ones are already in place for the destructors this runs). The
    // scheduler is emptied in place instead.
    d->m_textInput.reset(new TextInput());
    d->m_touches.reset(new TouchDispatcher());
    d->m_actions.reset(new ActionManager());
    // Kept, not replaced: a worker may be queueing into it right now.
    d->m_scheduler->clear();
    AutoreleasePool::drain();
    d->m_view = nullptr;
    d->m_renderer = nullptr;
    d->m_contentScale = 1;
    d->m_time = 0;
    d->m_frames = 0;
}

void Director::setView(View* view) { m_view = view; }

Size Director::getWinSize() const { return m_view ? m_view->getFrameSize() : Size(); }

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (m_running || m_next) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    m_running = scene;
    scene->onEnter();
    EventLog::record("scene", {{"scene", Value(sceneName(scene))}});
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    scene->retain();
    if (m_next) m_next->release();
    m_next = scene;
}

void Director::applySceneChange() {
    if (!m_next) return;
    Scene* next = m_next;
    m_next = nullptr;
    if (Scene* old = m_running) {
        // Its actions and timers stop now; it is released after this frame,
        // so nothing of it is destroyed while its own code may be running.
        leave(old);
        m_retired.push_back(old);
    }
    m_running = next;  // the reference taken by replaceScene
    next->onEnter();
    EventLog::record("scene", {{"scene", Value(sceneName(next))}});
}

Node* Director::getOverlay() {
    if (!m_overlay) {
        m_overlay = Node::create();
        m_overlay->retain();
        m_overlay->onEnter();
    }
    return m_overlay;
}

void Director::mainLoop(float dt) {
    if (!m_animating) return;
    applySceneChange();
    m_scheduler->runMainThreadQueue();
    m_scheduler->update(dt);
    m_actions->update(dt);
    if (m_renderer) {
        drawScene();
        m_renderer->present();
    }
    // Run even without a renderer, so that a waiting caller (screen capture)
    // hears back and can report the failure.
    std::vector<std::function<void()>> callbacks;
    callbacks.swap(m_afterDraw);
    for (auto& fn : callbacks)
        if (fn) fn();
    AutoreleasePool::drain();
    std::vector<Scene*> retired;
    retired.swap(m_retired);
    for (Scene* s : retired) s->release();
    m_time += dt;
    ++m_frames;
}

void Director::runAfterNextDraw(std::function<void()> fn) { m_afterDraw.push_back(std::move(fn)); }

void Director::drawScene() {
    if (!m_renderer) return;
    m_renderer->clear(Color4(0, 0, 0, 255));
    const Transform identity;
    if (m_running) m_running->visit(*m_renderer, identity);
    if (m_overlay) m_overlay->visit(*m_renderer, identity);
}

}  // namespace engine
