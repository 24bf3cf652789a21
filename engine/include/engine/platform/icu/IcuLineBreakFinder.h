#pragma once
#include <memory>

namespace engine {

class LineBreakFinder;

// Line breaks from ICU's line break iterator: the strict Japanese rules for
// where a line may break, and its phrase mode for where it reads best.
std::unique_ptr<LineBreakFinder> makeIcuLineBreakFinder();

}  // namespace engine
