#include "engine/host/ModalOverlay.h"

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/scene/Director.h"

namespace engine {

ModalOverlay* ModalOverlay::create(int touchPriority) { return createAutoreleased<ModalOverlay>(touchPriority); }

bool ModalOverlay::init(int touchPriority) {
    m_priority = touchPriority;
    setSize(Director::getInstance()->getSceneSize());
    return true;
}

ModalOverlay::~ModalOverlay() {
    // onDetached unregistered the listener already, or the director that holds
    // the dispatcher is being torn down and must not be asked: the listener
    // only loses its handlers and our reference.
    if (!m_listener) return;
    m_listener->onBegan = nullptr;
    m_listener->onEnded = nullptr;
    m_listener.reset();
}

void ModalOverlay::onAttached() {
    Node::onAttached();
    if (m_listener || m_closed) return;
    m_listener = TouchListener::create();
    m_listener->setExclusive(true);
    // The listener is unregistered when this node leaves the scene graph
    // (onDetached or close), and the dispatcher asks no removed listener again,
    // so the handlers never see a dead overlay.
    m_listener->onBegan = [](Touch*, TouchEvent*) { return true; };
    m_listener->onEnded = [this](Touch*, TouchEvent*) { close(); };
    Director::getInstance()->getTouchDispatcher()->addListenerAtPriority(m_listener, m_priority);
}

void ModalOverlay::onDetached() {
    unregister();
    Node::onDetached();
}

void ModalOverlay::unregister() {
    if (!m_listener) return;
    // We may be inside this listener's own handler right now: the dispatcher
    // keeps what it is delivering to until the delivery is over.
    Director::getInstance()->getTouchDispatcher()->removeListener(m_listener);
    m_listener.reset();
}

void ModalOverlay::close() {
    if (m_closed) return;
    m_closed = true;
    // Lives to the end of the frame even if the parent held the last reference.
    retain();
    autorelease();
    auto onClose = std::move(m_onClose);
    m_onClose = nullptr;
    if (onClose) onClose();
    unregister();
    removeFromParent();
}

}  // namespace engine
