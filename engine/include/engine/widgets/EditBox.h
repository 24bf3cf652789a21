#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class EditBoxDelegate;
class Label;
class NineSliceSprite;
class TouchListener;

enum class EditBoxReturnType { Default, Done };

// A one-line text field, anchor (0.5, 0.5). Beginning to edit focuses it and
// starts the platform's text input (an on-screen keyboard where there is
// one) at its rectangle; a tap on it does the same. Committed text is
// appended, the composition of an input method (or of the built-in romaji)
// is shown underlined after it, Backspace deletes one character (UTF-8
// aware), Paste appends the clipboard's first line without the blanks at
// its ends (typed text is taken as it is). The return key only notifies the
// delegate. The placeholder shows, greyed, while the text is empty and
// nothing is being composed. While focused, a caret blinks after the text
// and the composition (on the director's clock, so headless runs repeat);
// it shows at once whenever either changes. A text too long for the box
// loses characters at its front, so its end stays in view beside the mark.
class EditBox : public Node {
public:
    static EditBox* create(const Size& size, const std::string& backgroundImage9);
    ~EditBox() override;

    void setFont(const std::string& fontFile, int size);
    void setTextColor(const Color3& c);
    void setPlaceholder(const std::string& text);
    // The kind of return key an on-screen keyboard shows.
    void setReturnType(EditBoxReturnType t) { m_returnType = t; }
    void setDelegate(EditBoxDelegate* d) { m_delegate = d; }  // not owned
    void setText(const std::string& text);
    const std::string& getText() const { return m_text; }
    const std::string& getComposition() const { return m_composition; }

    void beginEditing();
    void endEditing();
    bool isFocused() const { return m_focused; }

    // Called by TextInput.
    void insertText(const std::string& utf8);
    void setComposition(const std::string& utf8);
    void deleteBackward();
    void pressReturn();
    void setModeMark(const std::string& mark);  // e.g. the romaji mode mark

    // The caret's blink: shown for this long, then hidden for as long.
    static constexpr float kCaretBlink = 0.5f;
    bool isCaretShown() const { return m_focused && m_caretOn; }

    void onAttached() override;
    void onDetached() override;
    void draw(Renderer& renderer, const Transform& nodeToWorld) override;
    const char* getTypeName() const override { return "EditBox"; }
    std::string getDisplayedText() const override { return m_text.empty() ? m_placeholder : m_text; }
    bool showsText() const override { return true; }

    EditBox();
    using Node::init;
    bool init(const Size& size, const std::string& backgroundImage9);

private:
    friend class TextInput;  // owns the focus
    void setFocused(bool focused);
    void restartCaret();
    void refresh();
    // The event log's "edit": the text, the composition and whether the
    // composition shows underlined, after each change of either.
    void recordEdit() const;
    void makeLabels();
    float measure(const std::string& utf8) const;
    float caretWidth() const;
    float caretGap() const;  // between the last character and the caret
    std::string m_text, m_composition, m_placeholder, m_font, m_mark;
    int m_fontSize = 20;
    Color3 m_fontColor{0, 0, 0};
    EditBoxReturnType m_returnType = EditBoxReturnType::Default;
    EditBoxDelegate* m_delegate = nullptr;
    bool m_focused = false;
    NineSliceSprite* m_background = nullptr;
    Label* m_label = nullptr;
    Label* m_markLabel = nullptr;
    std::shared_ptr<TouchListener> m_listener;
    Ref<Label> m_measure;  // outside the tree: measures text
    // The composition's underline and the caret, in node space.
    float m_underlineX0 = 0, m_underlineX1 = 0, m_underlineY = 0;
    float m_caretX = 0, m_caretY0 = 0, m_caretY1 = 0;
    bool m_caretOn = false;
};

}  // namespace engine
