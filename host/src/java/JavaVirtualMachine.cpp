#include "host/JavaVirtualMachine.h"

#include <dlfcn.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define SOLOCHAIN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOLOCHAIN_LEAK_CHECKED 1
#endif
#endif
#ifdef SOLOCHAIN_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace host {
namespace {

using CreateJavaVm = jint(JNICALL*)(JavaVM**, void**, void*);

bool s_created = false;
std::function<void(const std::string&)> s_output;
std::mutex s_outputMutex;  // the JVM's own threads print too

jint JNICALL printHook(FILE*, const char* format, va_list args) {
    char buffer[2048];
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n <= 0) return n;
    const std::string text(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
    std::lock_guard<std::mutex> lock(s_outputMutex);
    if (s_output)
        s_output(text);
    else
        std::cerr << text;
    return n;
}

}  // namespace

std::string JavaVirtualMachine::builtLibrary() { return SOLOCHAIN_LIBJVM_PATH; }

std::string JavaVirtualMachine::builtClassPath() { return SOLOCHAIN_JAVA_CLASS_PATH; }

std::unique_ptr<JavaVirtualMachine> JavaVirtualMachine::start(JavaVmSettings settings, std::string& error) {
    // Kept open for the life of the process: a JVM cannot be unloaded.
    void* library = ::dlopen(settings.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        error = "cannot load the Java virtual machine " + settings.library + " (" + ::dlerror() +
                "); it comes with openjdk-17-jre-headless";
        return nullptr;
    }
    auto create = reinterpret_cast<CreateJavaVm>(::dlsym(library, "JNI_CreateJavaVM"));
    if (!create) {
        error = settings.library + " is no Java virtual machine (no JNI_CreateJavaVM)";
        return nullptr;
    }
    if (s_created) {
        error = "this process has made its Java virtual machine already";
        return nullptr;
    }

    // -Xrs leaves SIGINT, SIGTERM and SIGHUP to the program; no perf data
    // files in /tmp, no attach listener, a quick start for a small host.
    std::vector<std::string> texts = {"-Djava.class.path=" + settings.classPath, "-Xrs", "-XX:-UsePerfData",
                                      "-XX:+DisableAttachMechanism", "-XX:+UseSerialGC",
                                      "-XX:TieredStopAtLevel=1"};
    texts.insert(texts.end(), settings.options.begin(), settings.options.end());
    std::vector<JavaVMOption> options;
    for (std::string& t : texts) options.push_back({&t[0], nullptr});
    options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&printHook)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;

#ifdef SOLOCHAIN_LEAK_CHECKED
    // The leak checker cannot walk a process with a JVM in it (nor tell the
    // JVM's own never-freed memory from a leak): it checks now, before the
    // JVM exists, and skips its check at exit.
    __lsan_do_leak_check();
#endif
    s_output = std::move(settings.output);
    std::unique_ptr<JavaVirtualMachine> jvm(new JavaVirtualMachine());
    JavaVM* vm = nullptr;
    void* env = nullptr;
    const jint status = create(&vm, &env, &args);
    s_created = true;  // even a failed attempt may leave a half-made JVM behind
    if (status != JNI_OK) {
        error = "the Java virtual machine did not start (JNI error " + std::to_string(status) + ")";
        return nullptr;
    }
    jvm->m_vm = vm;
    jvm->m_env = static_cast<JNIEnv*>(env);
    return jvm;
}

JavaVirtualMachine::~JavaVirtualMachine() {
    if (!m_vm) return;
    m_vm->DetachCurrentThread();
    m_vm->DestroyJavaVM();
}

}  // namespace host
