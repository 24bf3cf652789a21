#pragma once
#include <string>

namespace host {

// The current local time in a strftime format.
std::string localTime(const char* format);

}  // namespace host
