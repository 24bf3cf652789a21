#pragma once
#include <thread>

#include "engine/host/HostCalls.h"

struct JNIEnv_;

namespace engine {
namespace host {

// The host call layer over a real Java virtual machine (JNI). Local
// references are the JVM's own; strings cross as UTF-16 so that characters
// outside the Basic Multilingual Plane arrive whole. A Java exception that a
// lookup or a call raises is cleared and the call gives its neutral result.
// Calls from a thread other than the one that made the layer give the
// neutral result without touching the JVM (its environment belongs to one
// thread).
class JniHostCalls : public HostCalls {
public:
    // env: the environment of the calling thread, which is attached to the
    // JVM for as long as the layer lives.
    explicit JniHostCalls(JNIEnv_* env);
    ~JniHostCalls() override;
    JniHostCalls(const JniHostCalls&) = delete;
    JniHostCalls& operator=(const JniHostCalls&) = delete;

    LocalRef newString(const std::string& utf8) override;
    std::string stringText(LocalRef string) override;
    void deleteLocalRef(LocalRef ref) override;

    // The text of a Java string as UTF-8, for native methods that receive one.
    static std::string textOf(JNIEnv_* env, LocalRef string);

protected:
    bool lookUp(StaticMethod& method, const char* className, const char* name, const char* signature) override;
    void invokeVoid(const StaticMethod& method, const std::vector<Arg>& args) override;
    bool invokeBoolean(const StaticMethod& method, const std::vector<Arg>& args) override;
    LocalRef invokeObject(const StaticMethod& method, const std::vector<Arg>& args) override;

private:
    bool usable() const;
    // Clears a pending exception; true when there was one.
    bool failed() const;

    JNIEnv_* m_env;
    std::thread::id m_thread;
    std::uintptr_t m_stringClass = 0;  // a global reference to java.lang.String
};

}  // namespace host
}  // namespace engine
