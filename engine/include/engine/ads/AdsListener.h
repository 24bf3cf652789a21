#pragma once

namespace engine {
namespace ads {

class AdsPlugin;

// Told what became of an ad request, and of points earned (rewarded ads).
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(int code, const char* message) = 0;
    virtual void onPlayerGetPoints(AdsPlugin* plugin, int points) = 0;
};

}  // namespace ads
}  // namespace engine
