#include "engine/input/TextInput.h"

#include <cmath>

#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/platform/TextInputHost.h"
#include "engine/scene/Director.h"
#include "engine/widgets/EditBox.h"
#include "widgets/WidgetGeometry.h"

namespace engine {

namespace {

// Asked before every scene-graph listener, so pending romaji is in the text
// before a button's handler reads it.
constexpr int kTouchWatchPriority = -1000;

const char* modeMark(bool romaji) { return romaji ? "あ" : "A"; }

// Blank as the eye sees it at either end of a pasted word: ASCII white space
// and the ideographic space U+3000. Returns the length of the blank at pos.
size_t blankAt(const std::string& s, size_t pos) {
    static const std::string kIdeographicSpace = "\xE3\x80\x80";
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    return s.compare(pos, kIdeographicSpace.size(), kIdeographicSpace) == 0 ? kIdeographicSpace.size() : 0;
}

// A one-line field takes the clipboard's first line that is not blank,
// without control characters and without the blanks at its ends, which
// would make a word that looks right but is not found.
std::string pastableLine(const std::string& clip) {
    size_t begin = 0;
    while (begin < clip.size()) {
        const size_t n = blankAt(clip, begin);
        if (n == 0) break;
        begin += n;
    }
    std::string out;
    for (size_t i = begin; i < clip.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(clip[i]);
        if (c == '\n' || c == '\r') break;
        if (c < 0x20 || c == 0x7f) continue;
        out.push_back(static_cast<char>(c));
    }
    while (!out.empty()) {
        if (out.back() == ' ') {
            out.pop_back();
        } else if (out.size() >= 3 && blankAt(out, out.size() - 3) == 3) {
            out.resize(out.size() - 3);
        } else {
            break;
        }
    }
    return out;
}

}  // namespace

TextInput::~TextInput() {
    if (!m_touchWatch) return;
    // The dispatcher may outlive us and keep the listener: it must do nothing more.
    m_touchWatch->setEnabled(false);
    m_touchWatch.reset();
}

void TextInput::focus(EditBox* box) {
    if (!box) return;
    if (m_focused && m_focused != box) m_focused->endEditing();
    if (m_focused != box) m_composer.clear();
    m_focused = box;
    box->setFocused(true);
    box->setModeMark(modeMark(m_romaji));
    watchTouches(true);
    if (m_host) {
        const Rect r = box->toWorldTransform().applyToRect(Rect(Vec2(), box->getSize()));
        const float winH = Director::getInstance()->getSceneSize().height;
        m_host->start(static_cast<int>(std::lround(r.minX())), static_cast<int>(std::lround(winH - r.maxY())),
                         static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height)));
    }
}

void TextInput::unfocus(EditBox* box) {
    if (!box || box != m_focused) return;
    // Letters typed so far are kept, as an input method commits on close.
    commitPendingRomaji();
    if (m_focused != box) return;  // the box's delegate moved the focus
    m_focused = nullptr;
    box->setFocused(false);
    box->setComposition("");
    box->setModeMark("");
    watchTouches(false);
    if (m_host) m_host->stop();
}

void TextInput::commitPendingRomaji() {
    if (!m_focused || m_composer.pending().empty()) return;
    EditBox* box = m_focused;
    const std::string kana = m_composer.flush();
    box->setComposition("");
    box->insertText(kana);
}

void TextInput::commitText(const std::string& utf8) {
    if (!m_focused) return;
    commitPendingRomaji();
    if (m_focused) m_focused->insertText(utf8);
}

void TextInput::setComposition(const std::string& utf8) {
    if (!m_focused) return;
    if (!utf8.empty()) commitPendingRomaji();
    if (!m_focused) return;
    m_focused->setComposition(utf8.empty() ? m_composer.pending() : utf8);
}

void TextInput::typeCharacters(const std::string& ascii) {
    EditBox* box = m_focused;
    if (!box) return;
    std::string committed;
    for (unsigned char c : ascii) {
        if (c < 0x20 || c == 0x7f) continue;
        if (m_romaji && c < 0x80) {
            committed += m_composer.feed(static_cast<char>(c));
        } else {
            committed += m_composer.flush();
            committed.push_back(static_cast<char>(c));
        }
    }
    if (!committed.empty()) box->insertText(committed);
    if (m_focused == box) box->setComposition(m_composer.pending());
}

void TextInput::pressKey(Key key) {
    EditBox* box = m_focused;
    switch (key) {
    case Key::Return:
        if (!box) return;
        commitPendingRomaji();
        if (m_focused == box) box->pressReturn();
        break;
    case Key::Backspace:
        if (!box) return;
        if (m_composer.backspace())
            box->setComposition(m_composer.pending());
        else
            box->deleteBackward();
        break;
    case Key::Paste: {
        if (!box) return;
        commitPendingRomaji();
        // Without a host there is no clipboard to paste from.
        const std::string line = pastableLine(m_host ? m_host->clipboardText() : std::string());
        if (m_focused == box && !line.empty()) box->insertText(line);
        break;
    }
    case Key::ToggleRomaji:
        setRomajiEnabled(!m_romaji);
        break;
    }
}

void TextInput::setRomajiEnabled(bool on) {
    if (on == m_romaji) return;
    if (!on) commitPendingRomaji();
    m_romaji = on;
    if (m_focused) m_focused->setModeMark(modeMark(m_romaji));
}

void TextInput::watchTouches(bool on) {
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    if (!m_touchWatch) {
        m_touchWatch = TouchListener::create();
        m_touchWatch->setExclusive(false);
        m_touchWatch->onBegan = [](Touch*, TouchEvent*) {
            if (TextInput* input = Director::getInstance()->getTextInput()) input->commitPendingRomaji();
            return false;
        };
    }
    const bool registered = dispatcher->hasListener(m_touchWatch);
    if (on && !registered) dispatcher->addListenerAtPriority(m_touchWatch, kTouchWatchPriority);
    if (!on && registered) dispatcher->removeListener(m_touchWatch);
}

}  // namespace engine
