/*
 * A one-line text field that edits at the end of its text. Committed text and the input method's
 * unfinished composition are kept apart and shown joined. Changes to either go through refresh,
 * which picks the part that fits and computes the caret and underline positions that draw later
 * paints. A tap asks the text input for focus, while setFocused runs the caret's blinking. The
 * delegate hears of text changed by insertText and deleteBackward, but not by setText.
 */
#include "engine/widgets/EditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EventLog.h"
#include "engine/core/Scheduler.h"
#include "engine/input/TextInput.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/input/TouchEvent.h"
#include "engine/input/TouchListener.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/EditBoxDelegate.h"
#include "widgets/WidgetGeometry.h"

namespace engine {

namespace {

const Color4 kPlaceholderColor(160, 160, 160, 255);
const Color4 kMarkColor(128, 128, 128, 255);
constexpr float kUnderline = 2;
const char* const kCaretTimer = "caret";

// Continuation bytes have the form 10xxxxxx: in C3 A9 (é), A9 & C0 is 80, so only C3 starts a
// character.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offsets where the UTF-8 characters of s begin.
std::vector<size_t> characterStarts(const std::string& s) {
    // For "aéb", four bytes long, the result is 0, 1, 3.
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
    if (m_focused) {
        Director::getInstance()->getTextInput()->unfocus(this);
        // The timer's callback captures this, so it must not outlive the box.
        Director::getInstance()->getScheduler()->cancel(this, kCaretTimer);
    }
}

bool EditBox::init(const Size& size, const std::string& backgroundImage9) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Node::setSize(size);
    m_background = NineSliceSprite::create(backgroundImage9);
    m_background->setSize(size);
    m_background->setPosition(size.width / 2, size.height / 2);
    // Below the box's own drawing, which is the composition's underline.
    addChild(m_background, -1);
    makeLabels();
    return true;
}

// Builds the labels anew for the current font and size. refresh comes last because it needs all
// three and puts the texts back into them.
void EditBox::makeLabels() {
    if (m_label) removeChild(m_label);
    if (m_markLabel) removeChild(m_markLabel);
    m_label = Label::create("", m_font, static_cast<float>(m_fontSize));
    m_label->setAnchorPoint(Vec2(0, 0.5f));
    addChild(m_label, 1);
    m_markLabel = Label::create("", m_font, std::max(1.0f, 0.6f * static_cast<float>(m_fontSize)));
    // Anchored at its right edge, so a longer mark grows to the left and stays inside the box.
    m_markLabel->setAnchorPoint(Vec2(1, 0.5f));
    m_markLabel->setTextColor(kMarkColor);
    addChild(m_markLabel, 1);
    // Never added to the tree: measure() uses it to size trial strings without disturbing the
    // visible label. It needs the same font and size as m_label for the widths to agree.
    m_measure = Label::create("", m_font, static_cast<float>(m_fontSize));
    refresh();
}

void EditBox::setFont(const std::string& fontFile, int size) {
    m_font = fontFile;
    m_fontSize = size;
    makeLabels();
}

void EditBox::setTextColor(const Color3& c) {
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
    recordEdit();
}

void EditBox::setComposition(const std::string& utf8) {
    if (utf8 == m_composition) return;
    m_composition = utf8;
    refresh();
    recordEdit();
}

// Call after refresh, since the underlined flag is read from the positions refresh computes.
void EditBox::recordEdit() const {
    if (!EventLog::enabled()) return;
    EventLog::record("edit", {{"text", Value(m_text)},
                              {"composition", Value(m_composition)},
                              {"underlined", Value(m_underlineX1 > m_underlineX0)}});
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
    recordEdit();
    if (m_delegate) m_delegate->onTextChanged(this, m_text);
}

void EditBox::deleteBackward() {
    if (m_text.empty()) return;
    // Walks back to the first byte of the last character: in 61 C3 A9, end goes from 2 to 1, and
    // the erase leaves "a".
    size_t end = m_text.size() - 1;
    while (end > 0 && isContinuation(static_cast<unsigned char>(m_text[end]))) --end;
    m_text.erase(end);
    refresh();
    recordEdit();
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

// Only keeps the flag and runs the caret; the delegate is told by beginEditing and endEditing.
void EditBox::setFocused(bool focused) {
    m_focused = focused;
    if (focused) {
        restartCaret();
        return;
    }
    Director::getInstance()->getScheduler()->cancel(this, kCaretTimer);
    m_caretOn = false;
    noteChange();
}

// Runs on each refresh, so the caret is lit right after an edit instead of being caught in the
// dark half of a blink.
void EditBox::restartCaret() {
    if (!m_focused) return;
    m_caretOn = true;
    noteChange();
    Director::getInstance()->getScheduler()->schedule(
        [this](float) {
            m_caretOn = !m_caretOn;
            noteChange();
        },
        this, kCaretTimer, kCaretBlink);
}

// At font size 40 this is 3 (40 / 14 = 2.86, rounded); at 20 the minimum of 2 applies.
float EditBox::caretWidth() const { return std::max(2.0f, std::round(static_cast<float>(m_fontSize) / 14)); }

float EditBox::caretGap() const { return std::max(1.0f, std::round(static_cast<float>(m_fontSize) / 16)); }

// Overwrites the scratch label's text on each call, although the method is const.
float EditBox::measure(const std::string& utf8) const {
    if (utf8.empty()) return 0;
    m_measure->setText(utf8);
    return m_measure->getSize().width;
}

// Recomputes everything shown from the text, composition, mark, font and size. Returns at once
// while the labels do not exist yet.
void EditBox::refresh() {
    if (!m_label) return;
    const Size& size = getSize();
    // At font size 20, pad is 6, the caret gap 1 and the caret width 2, so a box 200 wide without
    // a mark leaves 200 - 12 - 1 - 2 = 185 for text.
    const float pad = std::max(4.0f, 0.3f * static_cast<float>(m_fontSize));
    const float midY = size.height / 2;

    m_markLabel->setText(m_mark);
    m_markLabel->setPosition(size.width - pad, midY);
    const float markW = m_mark.empty() ? 0 : m_markLabel->getSize().width + pad / 2;
    // The caret stands just after the last character and must fit too.
    const float room = std::max(0.0f, size.width - 2 * pad - markW - caretGap() - caretWidth());
    m_caretY0 = midY - 0.55f * static_cast<float>(m_fontSize);
    m_caretY1 = midY + 0.55f * static_cast<float>(m_fontSize);
    restartCaret();

    const std::string full = m_text + m_composition;
    // Cleared before the early return below, so an emptied box does not keep drawing its old
    // underline.
    m_underlineX0 = m_underlineX1 = 0;
    if (full.empty()) {
        m_label->setText(m_placeholder);
        m_label->setTextColor(kPlaceholderColor);
        m_label->setPosition(pad, midY);
        // The text is empty, so the caret stands just before the placeholder, not after it.
        m_caretX = pad - caretGap();
        return;
    }
    // Keep the end in view: drop whole characters from the front until the
    // rest fits. Width only shrinks as the start moves right.
    const std::vector<size_t> starts = characterStarts(full);
    // Binary search over character starts, measuring about log2(n) tails. With "abcd" at 10 per
    // character and room 25: "cd" fits, so hi = 2; "bcd" does not, so lo = 2; "cd" is shown.
    size_t lo = 0, hi = starts.size();  // the answer lies in [lo, hi]
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (measure(full.substr(starts[mid])) <= room)
            hi = mid;
        else
            lo = mid + 1;
    }
    // lo equals starts.size() when not even the last character fits; then nothing is shown.
    const size_t cut = lo < starts.size() ? starts[lo] : full.size();
    const std::string shown = full.substr(cut);
    m_label->setText(shown);
    m_label->setTextColor(Color4(m_fontColor, 255));
    m_label->setPosition(pad, midY);
    m_caretX = pad + (shown.empty() ? 0 : m_label->getSize().width) + caretGap();

    if (!m_composition.empty() && !shown.empty()) {
        // Where the composition begins within the shown part. With 5 bytes of text, a cut at 3
        // gives 2; a cut at 6 lies inside the composition and gives 0, so all that is shown is
        // underlined.
        const size_t compStart = m_text.size() > cut ? m_text.size() - cut : 0;
        m_underlineX0 = pad + measure(shown.substr(0, compStart));
        m_underlineX1 = pad + m_label->getSize().width;
        // The label is centred on midY, so this is its edge with the smaller y; the line extends
        // from there into the label.
        m_underlineY = midY - m_label->getSize().height / 2;
    }
}

void EditBox::draw(Renderer& renderer, const Transform& nodeToWorld) {
    const Color4 color(m_fontColor, getOpacity());
    auto fill = [&](float x0, float y0, float x1, float y1) {
        // Each corner is transformed by itself, so the bars stay in place when the box is rotated
        // or scaled.
        const Vec2 corners[4] = {nodeToWorld.apply({x0, y0}), nodeToWorld.apply({x1, y0}), nodeToWorld.apply({x1, y1}),
                                 nodeToWorld.apply({x0, y1})};
        renderer.drawSolidQuad(corners, color);
    };
    if (m_underlineX1 > m_underlineX0) fill(m_underlineX0, m_underlineY, m_underlineX1, m_underlineY + kUnderline);
    if (isCaretShown()) {
        fill(m_caretX, m_caretY0, m_caretX + caretWidth(), m_caretY1);
    }
}

void EditBox::onAttached() {
    Node::onAttached();
    if (m_listener) return;
    // A tap on the box begins editing; the touch is the box's alone.
    m_listener = TouchListener::create();
    m_listener->setExclusive(true);
    m_listener->onBegan = [this](Touch* touch, TouchEvent*) {
        return widgets::isReachable(this) && widgets::containsWorldPoint(this, touch->getPoint());
    };
    // Checked again at release: a finger that slid off, or a box hidden meanwhile, does not begin
    // editing.
    m_listener->onEnded = [this](Touch* touch, TouchEvent*) {
        if (widgets::isReachable(this) && widgets::containsWorldPoint(this, touch->getPoint())) beginEditing();
    };
    Director::getInstance()->getTouchDispatcher()->addListenerForNode(m_listener, this);
}

void EditBox::onDetached() {
    if (m_listener) {
        Director::getInstance()->getTouchDispatcher()->removeListener(m_listener);
        m_listener = nullptr;
    }
    // Text input must not go on into a box that is no longer shown.
    if (m_focused) Director::getInstance()->getTextInput()->unfocus(this);
    Node::onDetached();
}

}  // namespace engine
