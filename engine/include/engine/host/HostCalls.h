#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace host {

// The small call layer through which the game reaches its host (on a phone,
// static methods of the host activity over the Java bridge; on the desktop,
// native functions registered by the desktop host). Strings handed to or
// returned by the host are local references that the caller must release;
// the layer counts them so that tests can show every one was released.
using LocalRef = long;  // 0 is null

struct StaticMethodInfo {
    LocalRef classRef = 0;
    long methodId = 0;
};

// An argument of a call: an int or a string reference.
struct Arg {
    enum class Kind { Int, String } kind;
    long value;
    static Arg ofInt(int v) { return {Kind::Int, v}; }
    static Arg ofString(LocalRef r) { return {Kind::String, r}; }
};

// Finds a static method by class path, name and JNI-style signature, e.g.
// ("org/solochain/app/AppActivity", "postScore", "(I)V"). On success fills
// info (its classRef is a local reference to release) and returns true; a
// missing class or method returns false and leaves nothing to release.
bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                         const char* signature);
LocalRef newStringUTF(const std::string& utf8);
std::string getStringUTFChars(LocalRef string);
void deleteLocalRef(LocalRef ref);

void callStaticVoidMethod(const StaticMethodInfo& info, const std::vector<Arg>& args = {});
bool callStaticBooleanMethod(const StaticMethodInfo& info, const std::vector<Arg>& args = {});
// Returns a new local reference to the returned string (0 for none).
LocalRef callStaticObjectMethod(const StaticMethodInfo& info, const std::vector<Arg>& args = {});

// Local references made and not yet released.
int liveLocalRefCount();

// --- the host side
// A native method receives its arguments as text (ints in decimal) and
// returns its result as text ("true"/"false" for booleans, "" for void).
struct HostValue {
    bool isInt = false;
    int intValue = 0;
    std::string text;
};
using NativeMethod = std::function<std::string(const std::vector<HostValue>& args)>;
void registerStaticMethod(const std::string& className, const std::string& methodName,
                          const std::string& signature, NativeMethod fn);
void unregisterAll();

}  // namespace host
}  // namespace engine
