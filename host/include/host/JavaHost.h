#pragma once
#include <memory>
#include <string>

#include "host/JavaVirtualMachine.h"

namespace engine {
namespace host {
class HostCalls;
class JniHostCalls;
}
}  // namespace engine

namespace host {

class DesktopHost;

// The Java host class played through a JVM embedded in this process: the
// game's host calls go over JNI to the host class, whose native methods
// reach the desktop host. Made and destroyed on the main thread; the JVM
// goes last.
class JavaHost {
public:
    // Starts the JVM, binds the native methods to desktop (which must
    // outlive this host) and checks that hostClass is on the class path.
    static std::unique_ptr<JavaHost> start(DesktopHost& desktop, const std::string& hostClass,
                                           JavaVmSettings settings, std::string& error);
    ~JavaHost();
    JavaHost(const JavaHost&) = delete;
    JavaHost& operator=(const JavaHost&) = delete;

    engine::host::HostCalls& calls();

private:
    JavaHost() = default;
    std::unique_ptr<JavaVirtualMachine> m_vm;  // first made, last gone
    std::unique_ptr<engine::host::JniHostCalls> m_calls;
    void* m_nativeClass = nullptr;  // a global reference to the class of the native methods
};

}  // namespace host
