#pragma once
#include <string>

namespace engine {
namespace ads {

class AdsPlugin;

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

}  // namespace ads
}  // namespace engine
