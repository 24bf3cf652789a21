/*
 * Holds one optional address in the engine context, shared by setter and getter; while it is
 * empty, keywordEndpoint falls back to the build setting.
 */
#include "game/KeywordEndpoint.h"

#include "BuildSettings.h"
#include "engine/core/EngineContext.h"

namespace {
struct GivenEndpoint {
    std::string url;
};

GivenEndpoint& given() { return engine::EngineContext::current().singleton<GivenEndpoint>(); }
}  // namespace

std::string keywordEndpoint() {
    const std::string& url = given().url;
    return url.empty() ? std::string(settings::kKeywordEndpoint) : url;
}

void setKeywordEndpoint(const std::string& url) { given().url = url; }
