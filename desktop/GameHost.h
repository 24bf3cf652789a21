#pragma once
#include <memory>
#include <string>

#include "host/DesktopHostConfig.h"

namespace engine {
namespace host {
class HostCalls;
}
}  // namespace engine
namespace host {
class DesktopHost;
}

// The game's looks and words for the desktop host, from its build settings
// and strings files.
host::DesktopHostConfig gameHostConfig();

// Where --host java finds the Java host's classes: java/classes beside the
// binary (a build tree), else ../share/solochain/java from it (an installed
// binary), as the resources are found.
std::string javaClassPath();

// --host java: the JVM with the Java host class, for the whole process. Made
// on the main thread before the runner and its engine context, destroyed
// after them, last of all; every GameHost made meanwhile plays through it.
// JVM options can be added in $SOLOCHAIN_JVM_OPTIONS, separated by blanks.
class JavaHostScope {
public:
    // Null with the reason in error when the JVM cannot start.
    static std::unique_ptr<JavaHostScope> start(std::string& error);
    ~JavaHostScope();
    JavaHostScope(const JavaHostScope&) = delete;
    JavaHostScope& operator=(const JavaHostScope&) = delete;

    // The scope of this process, or null.
    static JavaHostScope* running();
    // A host call layer through the Java host to desktop.
    std::unique_ptr<engine::host::HostCalls> connect(host::DesktopHost& desktop);

private:
    JavaHostScope();
    struct Java;
    std::unique_ptr<Java> m_java;
};

// The host the game's host calls reach, one per engine context: the desktop
// host, behind the simulated call layer, or behind the Java host class when
// a JavaHostScope is running. While it lives it is the current host call
// layer.
class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

private:
    std::unique_ptr<host::DesktopHost> m_desktop;
    std::unique_ptr<engine::host::HostCalls> m_calls;  // goes before the desktop host it reaches
};
