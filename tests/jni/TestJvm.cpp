/*
 * Starts a Java virtual machine from a global googletest environment and keeps it, its call layer
 * and its output in file-level state that the free functions hand out. Printed text goes from the
 * output callback into a mutex-guarded string, which takeOutput empties. When the start fails both
 * pointers stay null, so calls() may be used only once env() has returned non-null.
 */
#include "TestJvm.h"

#ifndef SOLOCHAIN_NO_JAVA
#include <gtest/gtest.h>

#include <memory>
#include <mutex>

#include "engine/host/JniHostCalls.h"
#include "host/JavaVirtualMachine.h"

namespace testjvm {
namespace {

std::mutex s_outputMutex;  // the JVM's own threads may print
std::string s_output;
std::string s_error;
std::unique_ptr<host::JavaVirtualMachine> s_vm;
std::unique_ptr<engine::host::JniHostCalls> s_calls;

class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        host::JavaVmSettings settings;
        settings.library = host::JavaVirtualMachine::builtLibrary();
        settings.classPath = SOLOCHAIN_JNI_TEST_CLASSES;
        settings.options = {"-Xcheck:jni"};
        settings.output = [](const std::string& text) {
            std::lock_guard<std::mutex> lock(s_outputMutex);
            s_output += text;
        };
        s_vm = host::JavaVirtualMachine::start(std::move(settings), s_error);
        if (s_vm) s_calls = std::make_unique<engine::host::JniHostCalls>(s_vm->env());
    }
    // Detached and destroyed last, after every test and the layer.
    void TearDown() override {
        // The call layer was built on the VM's JNIEnv, so it goes first. Text no test has taken is
        // still in s_output and fails the check below.
        s_calls.reset();
        s_vm.reset();
        EXPECT_EQ(s_output, "") << "the JVM said this while it went";
    }
};

// Initialising this pointer registers the environment before main runs; googletest then owns and
// deletes the object.
const auto* const s_environment = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

}  // namespace

JNIEnv* env() { return s_vm ? s_vm->env() : nullptr; }
engine::host::JniHostCalls& calls() { return *s_calls; }
const std::string& startError() { return s_error; }
std::string takeOutput() {
    std::lock_guard<std::mutex> lock(s_outputMutex);
    std::string out;
    out.swap(s_output);
    return out;
}

}  // namespace testjvm
#endif
