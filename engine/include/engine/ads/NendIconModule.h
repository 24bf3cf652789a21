#pragma once

namespace engine {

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

}  // namespace engine
