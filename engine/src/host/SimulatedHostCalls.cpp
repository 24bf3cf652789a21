/*
 * Stands in for a Java-style call layer with a table of C++ functions. Registered methods are
 * found by class, name and signature, and calls reach them through prepare, which turns references
 * into plain values. One mutex guards the table and the live references; it is released before a
 * method runs.
 */
#include "engine/host/SimulatedHostCalls.h"

namespace engine {
namespace host {

void SimulatedHostCalls::registerStaticMethod(const std::string& className, const std::string& name,
                                              const std::string& signature, Method method) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto key = std::make_tuple(className, name, signature);
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        // Replaces the function in its old slot, so ids already handed out stay valid and reach
        // the new one.
        m_methods[it->second].method = std::move(method);
        return;
    }
    m_index.emplace(std::move(key), m_methods.size());
    m_methods.push_back({signature, std::move(method)});
}

int SimulatedHostCalls::liveLocalRefCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_refs.size());
}

// The caller must already hold m_mutex, which is not recursive, so locking here would deadlock.
LocalRef SimulatedHostCalls::addRef(RefKind kind, std::string text) {
    const LocalRef ref = m_nextRef++;
    m_refs.emplace(ref, Ref{kind, std::move(text)});
    return ref;
}

LocalRef SimulatedHostCalls::newString(const std::string& utf8) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return addRef(RefKind::String, utf8);
}

std::string SimulatedHostCalls::stringText(LocalRef string) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_refs.find(string);
    if (it == m_refs.end() || it->second.kind != RefKind::String) return {};
    return it->second.text;
}

void SimulatedHostCalls::deleteLocalRef(LocalRef ref) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refs.erase(ref);
}

bool SimulatedHostCalls::lookUp(StaticMethod& method, const char* className, const char* name,
                                const char* signature) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_index.find({className, name, signature});
    if (it == m_index.end() || !m_methods[it->second].method) return false;
    // A successful lookup creates a class reference, which counts as live until deleteLocalRef is
    // called on it.
    method.classRef = addRef(RefKind::Class, className);
    // Shifted by one because 0 means not found: slot 0 gets id 1, and prepare subtracts it again.
    method.id = it->second + 1;
    return true;
}

bool SimulatedHostCalls::prepare(const StaticMethod& method, const std::vector<Arg>& args, Entry& entry,
                                 std::vector<HostValue>& values) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (method.id == 0 || method.id > m_methods.size()) return false;
    // Copied, since a method that registers others may make the vector move its entries.
    entry = m_methods[method.id - 1];
    if (!entry.method) return false;
    values.clear();
    for (const Arg& a : args) {
        HostValue v;
        if (a.kind == Arg::Kind::Int) {
            v.isInt = true;
            v.intValue = a.number;
            v.text = std::to_string(a.number);
        } else {
            auto it = m_refs.find(a.string);
            // An unknown, deleted or non-string reference becomes empty text instead of failing
            // the call.
            if (it != m_refs.end() && it->second.kind == RefKind::String) v.text = it->second.text;
        }
        values.push_back(std::move(v));
    }
    return true;
}

// The methods run without the lock: one may use the layer itself.

void SimulatedHostCalls::invokeVoid(const StaticMethod& method, const std::vector<Arg>& args) {
    Entry entry;
    std::vector<HostValue> values;
    if (prepare(method, args, entry, values)) entry.method(values);
}

bool SimulatedHostCalls::invokeBoolean(const StaticMethod& method, const std::vector<Arg>& args) {
    Entry entry;
    std::vector<HostValue> values;
    // Any text other than exactly "true" counts as false, as does a failed prepare.
    return prepare(method, args, entry, values) && entry.method(values) == "true";
}

LocalRef SimulatedHostCalls::invokeObject(const StaticMethod& method, const std::vector<Arg>& args) {
    Entry entry;
    std::vector<HostValue> values;
    if (!prepare(method, args, entry, values)) return 0;
    std::string result = entry.method(values);
    // Only a method declared to return an object hands one back.
    const size_t close = entry.signature.find(')');
    // The return type follows the parenthesis: "()Ljava/lang/String;" passes, while "(I)V" yields
    // 0 although the method has run.
    if (close == std::string::npos || entry.signature.compare(close + 1, 1, "L") != 0) return 0;
    return newString(result);
}

}  // namespace host
}  // namespace engine
