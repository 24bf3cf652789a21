#pragma once
#include <memory>
#include <string>

#include "host/DesktopHostConfig.h"

struct Options;

namespace engine {
namespace host {
class SimulatedHostCalls;
}
}  // namespace engine
namespace host {
class DesktopHost;
class JavaHost;
}  // namespace host

// The game's looks and words for the desktop host, from its build settings
// and strings files.
host::DesktopHostConfig gameHostConfig();

// The host the game's host calls reach, made on the main thread before the
// game starts and gone after it. While it lives it is the current host call
// layer.
class GameHost {
public:
    // The desktop host behind the simulated call layer.
    GameHost();
    // With java, the Java host class in a JVM embedded in this process
    // (options for it in $SOLOCHAIN_JVM_OPTIONS, separated by blanks);
    // null with the reason in error when it cannot start.
    static std::unique_ptr<GameHost> start(bool java, std::string& error);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

private:
    std::unique_ptr<host::DesktopHost> m_desktop;
    std::unique_ptr<engine::host::SimulatedHostCalls> m_simulated;
    std::unique_ptr<host::JavaHost> m_java;  // goes first, the JVM with it
};
