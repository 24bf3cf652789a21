#pragma once
#include <memory>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/input/RomajiComposer.h"

namespace engine {

class EditBox;
class TextInputHost;
class TouchListener;

// Where the platform's text input ends up: the focused edit box.
// The desktop program feeds it from SDL's text events, the headless runner
// from the script. It also owns the built-in romaji composition.
class TextInput {
public:

    enum class Key { Return, Backspace, Paste, ToggleRomaji };

    TextInput() = default;
    ~TextInput();
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    void setHost(TextInputHost* host) { m_host = host; }  // not owned
    void focus(EditBox* box);    // starts text input at the box's rectangle
    void unfocus(EditBox* box);  // stops it when box has the focus
    EditBox* getFocused() const { return m_focused; }

    // Committed text from an input method: appended as it is.
    void commitText(const std::string& utf8);
    // The input method's composition in progress (shown underlined).
    void setComposition(const std::string& utf8);
    // Characters typed on a keyboard without an input method: printable
    // ASCII goes through the romaji composition when it is on.
    void typeCharacters(const std::string& ascii);
    void pressKey(Key key);

    bool isRomajiEnabled() const { return m_romaji; }
    void setRomajiEnabled(bool on);
    // Commits pending romaji into the focused box, as an input method commits
    // its composition when the player taps elsewhere. Any new touch does this.
    void commitPendingRomaji();

private:
    void watchTouches(bool on);
    TextInputHost* m_host = nullptr;
    EditBox* m_focused = nullptr;
    bool m_romaji = true;
    RomajiComposer m_composer;
    std::shared_ptr<TouchListener> m_touchWatch;  // fixed priority, never claims
};

}  // namespace engine
