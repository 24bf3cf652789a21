#pragma once
#include <iosfwd>
#include <string>
#include <vector>

struct Options;

// The folder of the running executable ("." when it cannot be told).
std::string executableDir();

// A folder shipped with the game: beside the executable in a build tree, or
// <prefix>/share/solochain/inShare for a binary installed in <prefix>/bin
// (named even when missing, so that an error says where it was looked for).
std::string shippedFolder(const std::string& inBuildTree, const std::string& inShare);

// The resource root when --assets is not given: $SOLOCHAIN_ASSETS_DIR when
// set, else the folder "assets" beside the executable, else (an installed
// binary) ../share/solochain/assets from the executable's folder.
std::string defaultAssetsDir();

// Applies what both runners share to the current engine context: resource
// root, writable folder, language, log, ad placeholders and the keyword
// endpoint.
void prepareEngine(const Options& options);

// A script's lines; false, with error saying so, when it cannot be read.
bool readScript(const std::string& path, std::vector<std::string>& lines, std::string& error);

// Opens dir/events.jsonl afresh (dir made when missing); false, with error
// saying so, when it cannot be written.
bool openEventLog(const std::string& dir, std::ofstream& file, std::string& error);

// Sends the engine's event log to file, one JSON object a line, each line
// flushed at once so that a run that is killed keeps its log.
void logEventsTo(std::ofstream& file);

// Starts the game: the desktop host, the game's start-up hook, then the
// launch of the application object it made. Both runners call it once, with the engine context made
// and the view, director, resource root and writable folder set, before the
// first frame.
void startApplication();
