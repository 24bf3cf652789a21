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
}

// The game's looks and words for the desktop host, from its build settings
// and strings files.
host::DesktopHostConfig gameHostConfig();

// The host the game's host calls reach, made before the game starts and
// gone after it: the desktop host in this process behind the simulated call
// layer. While it lives it is the current host call layer.
class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

private:
    std::unique_ptr<host::DesktopHost> m_desktop;
    std::unique_ptr<engine::host::SimulatedHostCalls> m_calls;
};
