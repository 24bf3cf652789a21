#pragma once
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "host/HostTexts.h"

namespace host {

// What the game tells its desktop host.
struct DesktopHostConfig {
    std::string hostClass;   // class path under which the host's methods are found
    std::string appVersion;  // what getAppVersion returns
    // The overlay's sizes are in units of this design size, fitted into the
    // window along its limiting axis (none: window pixels).
    engine::Size designSize;
    std::string font;          // font file of every text the host draws
    std::string panelImage;    // nine-slice image of the overlay's panel
    std::string buttonImage;   // nine-slice image of its close button
    std::string shareFilePrefix;  // share/<prefix>-<date>-<time>.<ext>
    // Asked each time a text is shown: the language folder is chosen only
    // once the game has launched.
    std::function<HostTexts()> texts;
};

}  // namespace host
