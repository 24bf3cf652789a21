#pragma once
#include <string>

struct Options;

// The folder of the running executable ("." when it cannot be told).
std::string executableDir();

// The resource root when --assets is not given: $SOLOCHAIN_ASSETS_DIR when
// set, else the folder "assets" beside the executable, else (an installed
// binary) ../share/solochain/assets from the executable's folder.
std::string defaultAssetsDir();

// Applies what both runners share: resource root, writable folder,
// language, log, ad placeholders and the keyword endpoint.
void prepareEngine(const Options& options);

// Launches the application object made by the game's start-up hook. Both
// runners call it once, after the view, director, resource root and writable
// folder are set and before the first frame.
void startApplication();
