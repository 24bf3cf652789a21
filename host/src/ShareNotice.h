#pragma once
#include <string>
#include <vector>

namespace host {

class OverlayStyle;

constexpr const char* kShareNoticeName = "host.notice";

// A notice at the top of the window that goes away by itself after three
// seconds. Each of lines is one line of the notice; a path among them is
// broken at its slashes to fit the window (pathLine says which one).
void showShareNotice(const OverlayStyle& style, const std::vector<std::string>& lines, int pathLine = -1);

}  // namespace host
