#pragma once
#include <memory>
#include <string>

#include "host/JavaVirtualMachine.h"

namespace engine {
namespace host {
class HostCalls;
}
}  // namespace engine

namespace host {

class DesktopHost;

// The Java host class in a JVM embedded in this process: the game's host
// calls go over JNI to the host class, whose native methods reach a desktop
// host. Made on the main thread before anything calls it; destroyed on the
// same thread after everything that called it, the JVM with it.
class JavaHost {
public:
    // Starts the JVM, registers the native methods and checks that hostClass
    // is on the class path.
    static std::unique_ptr<JavaHost> start(const std::string& hostClass, JavaVmSettings settings, std::string& error);
    ~JavaHost();
    JavaHost(const JavaHost&) = delete;
    JavaHost& operator=(const JavaHost&) = delete;

    // A host call layer on the JVM, for this thread; while it lives, the
    // host class's native methods act on desktop.
    std::unique_ptr<engine::host::HostCalls> connect(DesktopHost& desktop);

private:
    JavaHost() = default;
    std::unique_ptr<JavaVirtualMachine> m_vm;  // first made, last gone
    void* m_nativeClass = nullptr;  // a global reference to the class of the native methods
};

}  // namespace host
