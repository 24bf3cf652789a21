#pragma once
#include <map>
#include <string>

namespace engine {
namespace ads {

class AdsListener;

using StringMap = std::map<std::string, std::string>;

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

}  // namespace ads
}  // namespace engine
