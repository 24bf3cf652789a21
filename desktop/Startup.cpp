/*
 * Holds the start-up steps that the runners share: finding the shipped folders, reading the
 * script, opening the event log, applying the options and launching the game. The runner opens the
 * log file first, makes its engine context, calls prepareEngine, points the event log at the file
 * and only then starts the game, so events from the launch are logged too. The engine settings go
 * through the current context's objects, so that context must exist by then.
 */
#include "Startup.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "CommandLine.h"
#include "GameHost.h"
#include "app/StartupHook.h"
#include "engine/ads/PluginManager.h"
#include "engine/core/Application.h"
#include "engine/core/Device.h"
#include "engine/core/EngineContext.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "game/KeywordEndpoint.h"

std::string executableDir() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    // readlink writes no terminating zero, so the length it returned bounds the string.
    std::string path(buf.data(), static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string shippedFolder(const std::string& inBuildTree, const std::string& inShare) {
    const std::string dir = executableDir();
    const std::string beside = dir + "/" + inBuildTree;
    if (::access(beside.c_str(), F_OK) == 0) return beside;
    // An installed binary: its share folder, named without the "bin/..".
    char real[PATH_MAX];
    const std::string share = dir + "/../share/solochain";
    // realpath fails when the share folder does not exist, and the path beside the binary is named
    // instead. For a binary in /opt/bin it gives /opt/share/solochain; inShare is added without a
    // check.
    if (!::realpath(share.c_str(), real)) return beside;
    return std::string(real) + "/" + inShare;
}

std::string defaultAssetsDir() {
    // A variable that is set but empty counts as not set.
    if (const char* env = std::getenv("SOLOCHAIN_ASSETS_DIR"); env && *env) return env;
    return shippedFolder("assets", "assets");
}

void prepareEngine(const Options& o) {
    engine::Files* files = engine::Files::getInstance();
    files->setResourceRoot(o.assetsDir.empty() ? defaultAssetsDir() : o.assetsDir);
    if (!o.dataDir.empty()) files->setWritableFolder(o.dataDir);
    if (!o.lang.empty()) engine::Device::setLanguage(engine::Device::languageFromCode(o.lang));
    engine::Log::setVerbose(o.verbose);
    engine::ads::setPlaceholdersEnabled(o.showAds);
    setKeywordEndpoint(o.keywordEndpoint);
}

bool readScript(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream script(path);
    if (!script) {
        error = "cannot read the script " + path;
        return false;
    }
    lines.clear();
    for (std::string line; std::getline(script, line);) lines.push_back(line);
    return true;
}

bool openEventLog(const std::string& dir, std::ofstream& file, std::string& error) {
    const std::filesystem::path out(dir);
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // A folder that could not be made is not reported through ec; it shows here, as the file then
    // fails to open.
    file.open(out / "events.jsonl", std::ios::binary | std::ios::trunc);
    if (!file) error = "cannot write " + (out / "events.jsonl").string();
    return static_cast<bool>(file);
}

void logEventsTo(std::ofstream& file) {
    // The sink keeps a reference to file, so the stream must outlive it; the runners clear the
    // sink before their stream goes.
    engine::EventLog::setSink([&file](const std::string& type, const engine::EventLog::Fields& fields, double t) {
        file << engine::EventLog::toJsonLine(type, fields, t) << '\n';
        file.flush();
    });
}

void startApplication() {
    // The host the game's host calls reach lives as long as the run.
    engine::EngineContext::current().singleton<GameHost>();
    startupHook();
    // The hook has to run first, since it makes the application object; without one nothing is
    // launched.
    if (engine::Application* app = engine::Application::getInstance()) app->launch();
}
