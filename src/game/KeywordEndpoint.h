#pragma once
#include <string>

// Where the online lookup asks: the build setting, unless the program was
// given another address (the desktop's --keyword-endpoint) for this run.
std::string keywordEndpoint();
// Empty goes back to the build setting.
void setKeywordEndpoint(const std::string& url);
