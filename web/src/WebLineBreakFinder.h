#pragma once
#include <vector>

#include "engine/platform/LineBreakFinder.h"

// The browser's own line breaking (strict rules for Japanese, and its phrase
// breaking), asked of the page paragraph by paragraph.
class WebLineBreakFinder final : public engine::LineBreakFinder {
public:
    void find(std::string_view paragraph, std::vector<Break>& out) override;

private:
    std::vector<int> m_offsets;
    std::vector<uint8_t> m_phrases;
};
