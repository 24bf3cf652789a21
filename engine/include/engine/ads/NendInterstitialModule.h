/*
 * Static calls that create an interstitial, then show or dismiss it without naming a spot.
 */
#pragma once

namespace engine {

class NendInterstitialModule {
public:
    static void createNADInterstitial(const char* apiKey, const char* spotId);
    static void showNADInterstitialView();
    static void dismissNADInterstitialView();
};

}  // namespace engine
