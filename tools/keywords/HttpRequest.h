#pragma once
#include <string_view>

// One parsed request head. The views point into the connection's input and
// stay valid until that input is consumed.
struct HttpRequest {
    std::string_view method;
    std::string_view path;  // the target before '?', still percent-encoded
    std::string_view query; // after '?', empty without one
    int minorVersion = 1;   // HTTP/1.x
    bool keepAlive = true;
    bool hasBody = false;   // Content-Length above 0, or any Transfer-Encoding
    bool acceptsGzip = false;
    std::string_view ifNoneMatch;
    std::string_view ifModifiedSince;
};
