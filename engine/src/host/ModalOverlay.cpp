#include "host/ModalOverlay.h"

#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/text/Label.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"

namespace engine {

ModalOverlay* ModalOverlay::create(int touchPriority) { return createAutoreleased<ModalOverlay>(touchPriority); }

bool ModalOverlay::init(int touchPriority) {
    m_priority = touchPriority;
    m_self = std::make_shared<ModalOverlay*>(this);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

ModalOverlay::~ModalOverlay() {
    if (m_self) *m_self = nullptr;
    if (m_listener) {
        // Already detached from any dispatcher by onExit, or the dispatcher is
        // gone with a reset director; only our reference is left.
        m_listener->release();
        m_listener = nullptr;
    }
}

void ModalOverlay::onEnter() {
    Node::onEnter();
    if (m_listener) return;
    m_listener = TouchListener::create();
    m_listener->retain();
    m_listener->setSwallowTouches(true);
    std::weak_ptr<ModalOverlay*> self = m_self;
    m_listener->onBegan = [self](Touch*, TouchEvent*) {
        auto p = self.lock();
        return p && *p;
    };
    m_listener->onEnded = [self](Touch*, TouchEvent*) {
        auto p = self.lock();
        if (p && *p) (*p)->close();
    };
    Director::getInstance()->getTouchDispatcher()->addListenerWithFixedPriority(m_listener, m_priority);
}

void ModalOverlay::onExit() {
    unregister();
    Node::onExit();
}

void ModalOverlay::unregister() {
    if (!m_listener) return;
    TouchListener* l = m_listener;
    m_listener = nullptr;
    Director::getInstance()->getTouchDispatcher()->removeListener(l);
    // Released at the end of the frame: we may be inside this listener's own
    // handler right now.
    l->autorelease();
}

void ModalOverlay::close() {
    if (m_self && !*m_self) return;
    // Lives to the end of the frame even if the parent held the last reference.
    retain();
    autorelease();
    auto onClose = std::move(m_onClose);
    m_onClose = nullptr;
    if (onClose) onClose();
    unregister();
    removeFromParent();
}

namespace overlayui {

float designScale() {
    Size win = Director::getInstance()->getWinSize();
    return win.width > 0 ? win.width / 640.0f : 1.0f;
}

std::string fontPath() {
    static const char* const kFont = "mgenplus-2m-medium.ttf";
    std::string path = Files::getInstance()->fullPathForFilename(kFont);
    return path.empty() ? kFont : path;
}

Label* makeLabel(const std::string& text, float size, const Color4& color, const Vec2& anchor,
                 const Vec2& position) {
    Label* label = Label::create(text, fontPath(), size);
    label->setTextColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    return label;
}

Node* findInOverlay(const std::string& name) {
    for (Node* child : Director::getInstance()->getOverlay()->getChildren())
        if (child->getName() == name) return child;
    return nullptr;
}

void removeFromOverlay(const std::string& name) {
    while (Node* n = findInOverlay(name)) {
        if (auto* modal = dynamic_cast<ModalOverlay*>(n)) {
            modal->setOnClose(nullptr);
            modal->close();
        } else {
            n->removeFromParent();
        }
    }
}

void addToOverlay(Node* node, const std::string& name, int z) {
    removeFromOverlay(name);
    node->setName(name);
    Director::getInstance()->getOverlay()->addChild(node, z);
}

}  // namespace overlayui

}  // namespace engine
