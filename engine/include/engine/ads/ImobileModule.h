/*
 * Static calls tied together by spot id: a spot is registered as inline or full screen, and show()
 * names it by that id alone.
 */
#pragma once

namespace engine {

// The second network's spot module.
class ImobileModule {
public:
    static void registerSpotInline(const char* publisherId, const char* mediaId, const char* spotId);
    static void registerSpotFullScreen(const char* publisherId, const char* mediaId, const char* spotId);
    static void setAdOrientation(int orientation);
    static void show(const char* spotId);
};

}  // namespace engine
