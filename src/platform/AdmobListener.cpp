#include "platform/AdmobListener.h"

// Ad results change nothing in the game.
void AdmobListener::onAdsResult(int, const char*) {}

void AdmobListener::onPlayerGetPoints(engine::ads::AdsPlugin* plugin, int points) {
    if (plugin) plugin->spendPoints(points);
}
