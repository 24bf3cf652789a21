/*
 * Receives the Admob plugin's callbacks: ad results are ignored, and points are spent at once.
 */
#pragma once
#include "engine/ads/AdsListener.h"
#include "engine/ads/AdsPlugin.h"

class AdmobListener : public engine::ads::AdsListener {
public:
    void onAdsResult(int code, const char* message) override;
    void onPlayerGetPoints(engine::ads::AdsPlugin* plugin, int points) override;
};
