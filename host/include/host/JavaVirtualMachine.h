#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct JNIEnv_;
struct JavaVM_;

namespace host {

struct JavaVmSettings {
    std::string library;    // the JVM's shared library (libjvm.so)
    std::string classPath;  // folders of classes, ':'-separated
    std::vector<std::string> options;  // further JVM options, e.g. -Xcheck:jni
    // What the JVM itself prints (warnings, errors); stderr when not set.
    std::function<void(const std::string&)> output;
};

// A Java virtual machine embedded in this process, made on the calling
// thread, which it attaches; the library is opened only here, so a program
// that never starts one never loads it. A process can make one JVM in its
// life. The destructor detaches the thread and destroys the JVM; it must
// run on the same thread, after everything that uses the JVM is gone.
class JavaVirtualMachine {
public:
    static std::unique_ptr<JavaVirtualMachine> start(JavaVmSettings settings, std::string& error);
    ~JavaVirtualMachine();
    JavaVirtualMachine(const JavaVirtualMachine&) = delete;
    JavaVirtualMachine& operator=(const JavaVirtualMachine&) = delete;

    // The environment of the thread that made the JVM.
    JNIEnv_* env() const { return m_env; }

    // Where this build found the JVM library and put the host classes.
    static std::string builtLibrary();
    static std::string builtClassPath();

private:
    JavaVirtualMachine() = default;
    JavaVM_* m_vm = nullptr;
    JNIEnv_* m_env = nullptr;
};

}  // namespace host
