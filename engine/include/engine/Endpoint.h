#pragma once
#include <string>

namespace engine {

// The keyword service address given on the command line; empty means the
// build setting is used.
const std::string& keywordEndpointOverride();
void setKeywordEndpointOverride(const std::string& url);

}  // namespace engine
