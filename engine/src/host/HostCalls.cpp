#include "engine/host/HostCalls.h"

#include <map>
#include <mutex>
#include <tuple>

#include "engine/EventLog.h"
#include "engine/core/Value.h"

namespace engine {
namespace host {
namespace {

struct Method {
    std::string className, name, signature;
    NativeMethod fn;
};

enum class RefKind { Class, String };

struct LocalEntry {
    RefKind kind;
    std::string text;  // class path or string contents
};

// The registry and the local-reference table. Calls come from the main
// thread, but the lock keeps a stray worker call from corrupting the maps.
struct State {
    std::mutex mutex;
    std::vector<Method> methods;  // methodId = index + 1; never shrinks while registered
    std::map<std::tuple<std::string, std::string, std::string>, size_t> index;
    std::map<LocalRef, LocalEntry> refs;
    LocalRef nextRef = 1;
};

State& state() {
    static State s;
    return s;
}

LocalRef addRef(State& s, RefKind kind, std::string text) {
    LocalRef r = s.nextRef++;
    s.refs.emplace(r, LocalEntry{kind, std::move(text)});
    return r;
}

// The part of a signature after ')': "V", "Z", "Ljava/lang/String;", ...
std::string returnType(const std::string& signature) {
    auto close = signature.find(')');
    return close == std::string::npos ? std::string() : signature.substr(close + 1);
}

enum class Returns { Void, Boolean, Object };

// Looks the method up and converts the arguments; false when info names no
// method (then nothing is called and nothing recorded).
bool prepare(const StaticMethodInfo& info, const std::vector<Arg>& args, Method& method,
             std::vector<HostValue>& values) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (info.methodId <= 0 || static_cast<size_t>(info.methodId) > s.methods.size()) return false;
    const Method& m = s.methods[static_cast<size_t>(info.methodId) - 1];
    if (!m.fn) return false;
    method = m;
    values.clear();
    for (const Arg& a : args) {
        HostValue v;
        if (a.kind == Arg::Kind::Int) {
            v.isInt = true;
            v.intValue = static_cast<int>(a.value);
            v.text = std::to_string(v.intValue);
        } else {
            auto it = s.refs.find(a.value);
            if (it != s.refs.end() && it->second.kind == RefKind::String) v.text = it->second.text;
        }
        values.push_back(std::move(v));
    }
    return true;
}

std::string invoke(const Method& method, const std::vector<HostValue>& values, Returns returns) {
    // Called without the lock: a native method may use the layer itself.
    std::string result = method.fn(values);
    if (EventLog::enabled()) {
        ValueVector list;
        for (const HostValue& v : values) list.push_back(v.isInt ? Value(v.intValue) : Value(v.text));
        EventLog::Fields fields{{"method", Value(method.name)}, {"args", Value(std::move(list))}};
        if (returns == Returns::Boolean) fields.emplace_back("result", Value(result == "true"));
        if (returns == Returns::Object) fields.emplace_back("result", Value(result));
        EventLog::record("host", fields);
    }
    return result;
}

}  // namespace

bool getStaticMethodInfo(StaticMethodInfo& info, const char* className, const char* methodName,
                         const char* signature) {
    if (!className || !methodName || !signature) return false;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.index.find({className, methodName, signature});
    if (it == s.index.end() || !s.methods[it->second].fn) return false;
    info.classRef = addRef(s, RefKind::Class, className);
    info.methodId = static_cast<long>(it->second + 1);
    return true;
}

LocalRef newStringUTF(const std::string& utf8) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return addRef(s, RefKind::String, utf8);
}

std::string getStringUTFChars(LocalRef string) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.refs.find(string);
    if (it == s.refs.end() || it->second.kind != RefKind::String) return {};
    return it->second.text;
}

void deleteLocalRef(LocalRef ref) {
    if (ref == 0) return;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.refs.erase(ref);
}

void callStaticVoidMethod(const StaticMethodInfo& info, const std::vector<Arg>& args) {
    Method m;
    std::vector<HostValue> values;
    if (!prepare(info, args, m, values)) return;
    invoke(m, values, Returns::Void);
}

bool callStaticBooleanMethod(const StaticMethodInfo& info, const std::vector<Arg>& args) {
    Method m;
    std::vector<HostValue> values;
    if (!prepare(info, args, m, values)) return false;
    return invoke(m, values, Returns::Boolean) == "true";
}

LocalRef callStaticObjectMethod(const StaticMethodInfo& info, const std::vector<Arg>& args) {
    Method m;
    std::vector<HostValue> values;
    if (!prepare(info, args, m, values)) return 0;
    std::string result = invoke(m, values, Returns::Object);
    // A method declared to return an object hands back a string reference;
    // anything else returns no object.
    if (returnType(m.signature).rfind('L', 0) != 0) return 0;
    return newStringUTF(result);
}

int liveLocalRefCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.refs.size());
}

void registerStaticMethod(const std::string& className, const std::string& methodName,
                          const std::string& signature, NativeMethod fn) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto key = std::make_tuple(className, methodName, signature);
    auto it = s.index.find(key);
    if (it != s.index.end()) {
        s.methods[it->second].fn = std::move(fn);
        return;
    }
    s.index.emplace(key, s.methods.size());
    s.methods.push_back({className, methodName, signature, std::move(fn)});
}

void unregisterAll() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Ids handed out stay invalid rather than pointing at a later method.
    for (Method& m : s.methods) m.fn = nullptr;
    s.index.clear();
}

}  // namespace host
}  // namespace engine
