#pragma once
#include "engine/TextInput.h"

// The page's own text field, laid over the focused edit box so that the
// phone's keyboard and input methods come up there (rectangles in canvas
// pixels, y down).
class WebTextInput final : public engine::TextInput::Backend {
public:
    void start(int x, int y, int w, int h) override;
    void stop() override;
};
