#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace engine {

// Where a line of text may break: the platform's text library answers it (ICU
// on the desktop); fitting lines to a width is the shared layout's part.
class LineBreakFinder {
public:
    struct Break {
        size_t offset;        // byte where the new line would begin
        bool betweenPhrases;  // also between phrases, where a break reads best
    };

    virtual ~LineBreakFinder() = default;
    // Clears out and fills it with the breaks of one paragraph (UTF-8, no line
    // feed), ascending, each at a character boundary strictly inside it. A line
    // may begin after spaces, never with closing marks, small kana or the
    // prolonged sound mark, and never end with an opening bracket. A finder
    // that knows no phrases marks every break betweenPhrases.
    virtual void find(std::string_view paragraph, std::vector<Break>& out) = 0;
};

}  // namespace engine
