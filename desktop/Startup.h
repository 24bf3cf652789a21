#pragma once
#include <iosfwd>
#include <string>

struct Options;

// The folder of the running executable ("." when it cannot be told).
std::string executableDir();

// The resource root when --assets is not given: $SOLOCHAIN_ASSETS_DIR when
// set, else the folder "assets" beside the executable, else (an installed
// binary) ../share/solochain/assets from the executable's folder.
std::string defaultAssetsDir();

// Applies what both runners share to the current engine context: resource
// root, writable folder, language, log, ad placeholders and the keyword
// endpoint.
void prepareEngine(const Options& options);

// Sends the engine's event log to file, one JSON object a line, each line
// flushed at once so that a run that is killed keeps its log.
void logEventsTo(std::ofstream& file);

// Starts the game: the desktop host, the game's start-up hook, then the
// launch of the application object it made. Both runners call it once, with the engine context made
// and the view, director, resource root and writable folder set, before the
// first frame.
void startApplication();
