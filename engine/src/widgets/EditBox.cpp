#include "engine/widgets/EditBox.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/TextInput.h"
#include "engine/Touch.h"
#include "engine/TouchDispatcher.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Renderer.h"
#include "engine/text/Label.h"
#include "engine/widgets/EditBoxDelegate.h"
#include "widgets/WidgetGeometry.h"

namespace engine {

namespace {

const Color4 kPlaceholderColor(160, 160, 160, 255);
const Color4 kMarkColor(128, 128, 128, 255);
constexpr float kUnderline = 2;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offsets where the UTF-8 characters of s begin.
std::vector<size_t> characterStarts(const std::string& s) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < s.size(); ++i)
        if (!isContinuation(static_cast<unsigned char>(s[i]))) starts.push_back(i);
    return starts;
}

}  // namespace

EditBox* EditBox::create(const Size& size, const std::string& backgroundImage9) {
    return createAutoreleased<EditBox>(size, backgroundImage9);
}

EditBox::EditBox() = default;

EditBox::~EditBox() {
    // A box that never left a running scene may still hold the focus.
    if (m_focused) Director::getInstance()->getTextInput()->unfocus(this);
    if (m_measure) m_measure->release();
}

bool EditBox::init(const Size& size, const std::string& backgroundImage9) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Node::setContentSize(size);
    m_background = NineSliceSprite::create(backgroundImage9);
    m_background->setContentSize(size);
    m_background->setPosition(size.width / 2, size.height / 2);
    // Below the box's own drawing, which is the composition's underline.
    addChild(m_background, -1);
    makeLabels();
    return true;
}

void EditBox::makeLabels() {
    if (m_label) removeChild(m_label);
    if (m_markLabel) removeChild(m_markLabel);
    if (m_measure) m_measure->release();
    m_label = Label::create("", m_font, static_cast<float>(m_fontSize));
    m_label->setAnchorPoint(Vec2(0, 0.5f));
    addChild(m_label, 1);
    m_markLabel = Label::create("", m_font, std::max(1.0f, 0.6f * static_cast<float>(m_fontSize)));
    m_markLabel->setAnchorPoint(Vec2(1, 0.5f));
    m_markLabel->setTextColor(kMarkColor);
    addChild(m_markLabel, 1);
    m_measure = Label::create("", m_font, static_cast<float>(m_fontSize));
    m_measure->retain();
    refresh();
}

void EditBox::setFont(const std::string& fontFile, int size) {
    m_font = fontFile;
    m_fontSize = size;
    makeLabels();
}

void EditBox::setFontColor(const Color3& c) {
    m_fontColor = c;
    refresh();
}

void EditBox::setPlaceholder(const std::string& text) {
    m_placeholder = text;
    refresh();
}

void EditBox::setText(const std::string& text) {
    m_text = text;
    refresh();
}

void EditBox::setComposition(const std::string& utf8) {
    if (utf8 == m_composition) return;
    m_composition = utf8;
    refresh();
}

void EditBox::setModeMark(const std::string& mark) {
    if (mark == m_mark) return;
    m_mark = mark;
    refresh();
}

void EditBox::insertText(const std::string& utf8) {
    if (utf8.empty()) return;
    m_text += utf8;
    refresh();
    if (m_delegate) m_delegate->onTextChanged(this, m_text);
}

void EditBox::deleteBackward() {
    if (m_text.empty()) return;
    size_t end = m_text.size() - 1;
    while (end > 0 && isContinuation(static_cast<unsigned char>(m_text[end]))) --end;
    m_text.erase(end);
    refresh();
    if (m_delegate) m_delegate->onTextChanged(this, m_text);
}

void EditBox::pressReturn() {
    if (m_delegate) m_delegate->onReturn(this);
}

void EditBox::beginEditing() {
    Director::getInstance()->getTextInput()->focus(this);
    if (m_delegate) m_delegate->onEditingBegan(this);
}

void EditBox::endEditing() {
    if (!m_focused) return;
    Director::getInstance()->getTextInput()->unfocus(this);
    if (m_delegate) m_delegate->onEditingEnded(this);
}

float EditBox::measure(const std::string& utf8) const {
    if (utf8.empty()) return 0;
    m_measure->setString(utf8);
    return m_measure->getContentSize().width;
}

void EditBox::refresh() {
    if (!m_label) return;
    const Size& size = getContentSize();
    const float pad = std::max(4.0f, 0.3f * static_cast<float>(m_fontSize));
    const float midY = size.height / 2;

    m_markLabel->setString(m_mark);
    m_markLabel->setPosition(size.width - pad, midY);
    const float markW = m_mark.empty() ? 0 : m_markLabel->getContentSize().width + pad / 2;
    const float room = std::max(0.0f, size.width - 2 * pad - markW);

    const std::string full = m_text + m_composition;
    m_underlineX0 = m_underlineX1 = 0;
    if (full.empty()) {
        m_label->setString(m_placeholder);
        m_label->setTextColor(kPlaceholderColor);
        m_label->setPosition(pad, midY);
        return;
    }
    // Keep the end in view: drop whole characters from the front until the
    // rest fits. Width only shrinks as the start moves right.
    const std::vector<size_t> starts = characterStarts(full);
    size_t lo = 0, hi = starts.size();  // the answer lies in [lo, hi]
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (measure(full.substr(starts[mid])) <= room)
            hi = mid;
        else
            lo = mid + 1;
    }
    const size_t cut = lo < starts.size() ? starts[lo] : full.size();
    const std::string shown = full.substr(cut);
    m_label->setString(shown);
    m_label->setTextColor(Color4(m_fontColor, 255));
    m_label->setPosition(pad, midY);

    if (!m_composition.empty() && !shown.empty()) {
        const size_t compStart = m_text.size() > cut ? m_text.size() - cut : 0;
        m_underlineX0 = pad + measure(shown.substr(0, compStart));
        m_underlineX1 = pad + m_label->getContentSize().width;
        m_underlineY = midY - m_label->getContentSize().height / 2;
    }
}

void EditBox::draw(Renderer& renderer, const Transform& nodeToWorld) {
    if (m_underlineX1 <= m_underlineX0) return;
    const Vec2 corners[4] = {
        nodeToWorld.apply({m_underlineX0, m_underlineY}),
        nodeToWorld.apply({m_underlineX1, m_underlineY}),
        nodeToWorld.apply({m_underlineX1, m_underlineY + kUnderline}),
        nodeToWorld.apply({m_underlineX0, m_underlineY + kUnderline}),
    };
    renderer.drawSolidQuad(corners, Color4(m_fontColor, getOpacity()));
}

void EditBox::onEnter() {
    Node::onEnter();
    if (m_listener) return;
    // A tap on the box begins editing; the touch is the box's alone.
    m_listener = TouchListener::create();
    m_listener->setSwallowTouches(true);
    m_listener->onBegan = [this](Touch* touch, TouchEvent*) {
        return widgets::isReachable(this) && widgets::containsWorldPoint(this, touch->getLocation());
    };
    m_listener->onEnded = [this](Touch* touch, TouchEvent*) {
        if (widgets::isReachable(this) && widgets::containsWorldPoint(this, touch->getLocation())) beginEditing();
    };
    Director::getInstance()->getTouchDispatcher()->addListenerWithSceneGraphPriority(m_listener, this);
}

void EditBox::onExit() {
    if (m_listener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(m_listener);
        m_listener = nullptr;
    }
    // Text input must not go on into a box that is no longer shown.
    if (m_focused) Director::getInstance()->getTextInput()->unfocus(this);
    Node::onExit();
}

}  // namespace engine
