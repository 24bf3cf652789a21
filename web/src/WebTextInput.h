#pragma once
#include <string>

#include "engine/platform/TextInputHost.h"

// The page's own text field, laid over the focused edit box so that the
// phone's keyboard and input methods come up there (rectangles in canvas
// pixels, y down). A paste brings its text along with it: the page has no
// clipboard to read from at any other time.
class WebTextInput final : public engine::TextInputHost {
public:
    void start(int x, int y, int w, int h) override;
    void stop() override;
    std::string clipboardText() override { return m_pasted; }
    void setPasted(std::string text) { m_pasted = std::move(text); }

private:
    std::string m_pasted;
};
