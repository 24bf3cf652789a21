/*
 * Keeps one process-wide string behind a getter and a setter; it is empty until set.
 */
#include "engine/Endpoint.h"

namespace engine {

namespace {
std::string& endpoint() {
    static std::string value;
    return value;
}
}  // namespace

const std::string& keywordEndpointOverride() { return endpoint(); }
void setKeywordEndpointOverride(const std::string& url) { endpoint() = url; }

}  // namespace engine
