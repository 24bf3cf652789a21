#pragma once
#include <string>

namespace engine {

// The platform's side of text input, handed to TextInput by the runner that
// owns the window: it starts and stops the system's text input (and so the
// input method's window) and gives the clipboard's text for a paste.
class TextInputHost {
public:
    virtual ~TextInputHost() = default;
    // At a rectangle in window pixels, y down, where the input method's
    // window should appear.
    virtual void start(int x, int y, int w, int h) = 0;
    virtual void stop() = 0;
    // "" when there is none.
    virtual std::string clipboardText() = 0;
};

}  // namespace engine
