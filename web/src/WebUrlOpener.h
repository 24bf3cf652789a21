#pragma once
#include "engine/platform/UrlOpener.h"

// A new tab of the browser.
class WebUrlOpener final : public engine::UrlOpener {
public:
    bool open(const std::string& url) override;
};
