#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace host {

// A local reference to a host object (a class or a string); 0 is null. The
// caller of the layer deletes every local reference it was handed.
using LocalRef = std::uintptr_t;

// A static method found on a host class.
struct StaticMethod {
    LocalRef classRef = 0;     // a local reference to the class
    std::uintptr_t id = 0;     // 0: not found; calls give their neutral result
    std::string name;          // for the call record
};

// An argument of a call: an int or a host string.
struct Arg {
    enum class Kind { Int, String };
    Kind kind = Kind::Int;
    int number = 0;
    LocalRef string = 0;
    static Arg ofInt(int value) { return {Kind::Int, value, 0}; }
    static Arg ofString(LocalRef string) { return {Kind::String, 0, string}; }
};

// The call layer through which the game reaches the static methods of its
// host: JNI-shaped (look a method up, make strings, call, delete the local
// references), so that the same calls run over a real Java virtual machine
// and over the simulated host of builds without one. Every call of a found
// method is recorded in the event log ("host": method, args, result).
// Calls come on one thread, the one the layer was made on.
class HostCalls {
public:
    virtual ~HostCalls() = default;

    // Finds a static method by class path, name and JNI signature, e.g.
    // ("org/example/Host", "postScore", "(I)V"). On success fills method (its
    // classRef is a local reference to delete) and returns true; a missing
    // class or method returns false and leaves nothing to delete.
    bool findStaticMethod(StaticMethod& method, const char* className, const char* name, const char* signature);

    // A host string with the text of utf8 (a byte that is not UTF-8 becomes
    // U+FFFD on a JVM); 0 when the host could not make one.
    virtual LocalRef newString(const std::string& utf8) = 0;
    // The text of a host string as UTF-8; empty for null.
    virtual std::string stringText(LocalRef string) = 0;
    virtual void deleteLocalRef(LocalRef ref) = 0;

    // A method that is not found, or that fails (throws, on a JVM), gives the
    // neutral result: nothing, false, null.
    void callVoid(const StaticMethod& method, const std::vector<Arg>& args = {});
    bool callBoolean(const StaticMethod& method, const std::vector<Arg>& args = {});
    // A new local reference to the returned string, or 0.
    LocalRef callObject(const StaticMethod& method, const std::vector<Arg>& args = {});

protected:
    virtual bool lookUp(StaticMethod& method, const char* className, const char* name, const char* signature) = 0;
    virtual void invokeVoid(const StaticMethod& method, const std::vector<Arg>& args) = 0;
    virtual bool invokeBoolean(const StaticMethod& method, const std::vector<Arg>& args) = 0;
    virtual LocalRef invokeObject(const StaticMethod& method, const std::vector<Arg>& args) = 0;
};

// The layer the game's calls go through. The runner sets it for as long as
// the layer lives; null means the program has no host, and every call then
// gives its neutral result.
HostCalls* currentHostCalls();
void setCurrentHostCalls(HostCalls* calls);

}  // namespace host
}  // namespace engine
