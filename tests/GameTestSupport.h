#pragma once
// The game's process-wide state, forgotten between tests: the ad manager and
// its plugins, the dictionary's working-copy helper, the text caches and
// the keyword endpoint override.
#include "app/LocalizedString.h"
#include "dictionary/SqlHelper.h"
#include "engine/Endpoint.h"
#include "engine/ads/Ads.h"
#include "platform/AdManager.h"

namespace testsupport {

inline void resetGameState() {
    AdManager::destroyInstance();
    engine::ads::PluginManager::getInstance()->unloadAll();
    SqlHelper::destroyInstance();
    engine::setKeywordEndpointOverride("");
    resetLocalizedStringCachesForTest();
}

}  // namespace testsupport
