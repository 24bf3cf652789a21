#pragma once
#include <string>

namespace engine {

// Hands a web address to the platform (the desktop's browser). The engine
// has already checked that it is http or https.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the platform could not open it.
    virtual bool open(const std::string& url) = 0;
};

}  // namespace engine
