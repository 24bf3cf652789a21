#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/host/HostCalls.h"

namespace engine {
namespace host {

// An argument as a method of the simulated host receives it.
struct HostValue {
    bool isInt = false;
    int intValue = 0;
    std::string text;  // the string, or the int in decimal
};

// The host call layer of builds without a Java virtual machine: the host's
// static methods are native functions registered here, and the layer keeps
// the table of local references itself, so that tests can show that every
// one was deleted. Strings keep their bytes as they are.
class SimulatedHostCalls : public HostCalls {
public:
    // A method receives its arguments and returns its result as text:
    // "true"/"false" for booleans, the string for objects, "" for void.
    using Method = std::function<std::string(const std::vector<HostValue>& args)>;

    // Registers (or replaces) className.name with that JNI signature.
    void registerStaticMethod(const std::string& className, const std::string& name, const std::string& signature,
                              Method method);
    // Local references made and not yet deleted.
    int liveLocalRefCount() const;

    LocalRef newString(const std::string& utf8) override;
    std::string stringText(LocalRef string) override;
    void deleteLocalRef(LocalRef ref) override;

protected:
    bool lookUp(StaticMethod& method, const char* className, const char* name, const char* signature) override;
    void invokeVoid(const StaticMethod& method, const std::vector<Arg>& args) override;
    bool invokeBoolean(const StaticMethod& method, const std::vector<Arg>& args) override;
    LocalRef invokeObject(const StaticMethod& method, const std::vector<Arg>& args) override;

private:
    struct Entry {
        std::string signature;
        Method method;
    };
    enum class RefKind { Class, String };
    struct Ref {
        RefKind kind;
        std::string text;  // class path or string contents
    };

    LocalRef addRef(RefKind kind, std::string text);
    // The method and its arguments as text; false when id names no method.
    bool prepare(const StaticMethod& method, const std::vector<Arg>& args, Entry& entry,
                 std::vector<HostValue>& values);

    // The game calls from the main thread; the lock keeps a stray call from
    // another thread from corrupting the tables.
    mutable std::mutex m_mutex;
    std::vector<Entry> m_methods;  // id = index + 1
    std::map<std::tuple<std::string, std::string, std::string>, size_t> m_index;
    std::map<LocalRef, Ref> m_refs;
    LocalRef m_nextRef = 1;
};

}  // namespace host
}  // namespace engine
