#pragma once
#include <map>
#include <string>

namespace engine {
namespace ads {

using StringMap = std::map<std::string, std::string>;

class AdsPlugin;

class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(int code, const char* message) = 0;
    virtual void onPlayerGetPoints(AdsPlugin* plugin, int points) = 0;
};

// Banner position codes of the plugin.
enum AdsPosition { PosCenter = 0, PosTop = 1, PosTopLeft = 2, PosTopRight = 3, PosBottom = 4,
                   PosBottomLeft = 5, PosBottomRight = 6 };

// The banner and interstitial plugin. On the desktop it shows no ads: it
// records every call in the event log ("ads") and, with placeholders on,
// draws labelled boxes where the real views would be.
class AdsPlugin {
public:
    virtual ~AdsPlugin() = default;
    virtual void configDeveloperInfo(const StringMap& info) = 0;
    virtual void setAdsListener(AdsListener* listener) = 0;
    virtual void showAds(const StringMap& info, int position) = 0;
    virtual void hideAds(const StringMap& info) = 0;
    virtual void showInterstitial() = 0;
    virtual void spendPoints(int points) = 0;
    virtual const std::string& getName() const = 0;
};

// Loads plugins by name: "AdsAdmob" is the one there is; any other name
// gives null. Loading a name again returns the same object, so a banner and
// an interstitial user share one plugin (and its listener). Plugins live
// until unloadAll, which also forgets the modules' state and removes every
// placeholder.
//
// Recorded arguments: a string map as one "key=value,..." text in key order,
// numbers as numbers, and every api key (and map entry whose key names a key
// or secret) only as "<set>" or "<empty>".
class PluginManager {
public:
    static PluginManager* getInstance();
    AdsPlugin* loadPlugin(const std::string& name);
    void unloadAll();
};

// Draw labelled placeholder boxes (--show-ads), captioned in the engine's
// default font.
void setPlaceholdersEnabled(bool enabled);
bool placeholdersEnabled();

}  // namespace ads

// The icon-row module (static operations, as the game calls them).
class NendIconModule {
public:
    static void createNADIconLoader(const char* apiKey, const char* spotId);
    // y of the icon row in window coordinates, origin bottom-left.
    static void createNADIconView(float y);
    static void load();
    static void resume();
    static void showNADIconView();
    static void pause();
    static void hideNADIconView();
};

class NendInterstitialModule {
public:
    static void createNADInterstitial(const char* apiKey, const char* spotId);
    static void showNADInterstitialView();
    static void dismissNADInterstitialView();
};

// The second network's spot module.
class ImobileModule {
public:
    static void registerSpotInline(const char* publisherId, const char* mediaId, const char* spotId);
    static void registerSpotFullScreen(const char* publisherId, const char* mediaId, const char* spotId);
    static void setAdOrientation(int orientation);
    static void show(const char* spotId);
};

}  // namespace engine
