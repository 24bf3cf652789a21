#pragma once
#include <functional>
#include <string>
#include <vector>

namespace host {

// Breaks a file path into lines no wider than maxWidth, each line ending
// just after a slash, so that no folder or file name is split. A name wider
// than maxWidth gets a line of its own (and stays too wide). width measures
// a piece of text.
std::vector<std::string> breakPathIntoLines(const std::string& path, float maxWidth,
                                            const std::function<float(const std::string&)>& width);

}  // namespace host
