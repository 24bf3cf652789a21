/*
 * Starts a Java virtual machine, makes the C++ functions below the native methods of one Java
 * class, and passes Java's calls on to a DesktopHost. JavaHost::start has to succeed first;
 * connect then makes the call layer, whose lifetime sets and clears the shared s_desktop pointer.
 * Native calls that arrive while that pointer is null do nothing.
 */
#include "host/JavaHost.h"

#include <jni.h>

#include "engine/host/JniHostCalls.h"
#include "host/DesktopHost.h"

namespace host {
namespace {

const char* const kNativeClass = "org/solochain/desktop/NativeHost";

// The desktop host the native methods act on while a Java host is bound.
DesktopHost* s_desktop = nullptr;

std::string text(JNIEnv* env, jstring s) {
    return engine::host::JniHostCalls::textOf(env, reinterpret_cast<engine::host::LocalRef>(s));
}

// Nothing may unwind through the JVM's frames.
template <typename Action>
void act(Action action) {
    // Java can call once the methods are registered, which is before connect has bound a desktop;
    // such a call is dropped.
    if (!s_desktop) return;
    try {
        action(*s_desktop);
    } catch (...) {
    }
}

void JNICALL postScore(JNIEnv*, jclass, jint score) {
    act([&](DesktopHost& d) { d.postScore(score); });
}

void JNICALL postAchievement(JNIEnv* env, jclass, jstring id, jint value) {
    act([&](DesktopHost& d) { d.postAchievement(text(env, id), value); });
}

jboolean JNICALL showRanking(JNIEnv*, jclass) {
    // Stays false when no desktop is bound or showScores throws, so Java gets JNI_FALSE in those
    // cases too.
    bool shown = false;
    act([&](DesktopHost& d) { shown = d.showScores(); });
    return shown ? JNI_TRUE : JNI_FALSE;
}

void JNICALL postWithImage(JNIEnv* env, jclass, jstring message, jstring imagePath) {
    act([&](DesktopHost& d) { d.postWithImage(text(env, message), text(env, imagePath)); });
}

void JNICALL sendScreen(JNIEnv* env, jclass, jstring name) {
    act([&](DesktopHost& d) { d.sendScreen(text(env, name)); });
}

void JNICALL sendEvent(JNIEnv* env, jclass, jstring category, jstring action, jstring label) {
    act([&](DesktopHost& d) { d.sendEvent(text(env, category), text(env, action), text(env, label)); });
}

// JNINativeMethod declares its strings as plain char*, hence the casts on the literals.
JNINativeMethod method(const char* name, const char* signature, void* function) {
    return {const_cast<char*>(name), const_cast<char*>(signature), function};
}

// Clears a pending exception; true when there was one.
bool failed(JNIEnv* env) {
    // Few JNI functions may be called while an exception is pending, so it is cleared before the
    // caller goes on.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// A call layer whose life binds the native methods to one desktop host.
class ConnectedCalls : public engine::host::JniHostCalls {
public:
    // All instances share one pointer, so keep one alive at a time: destroying either of two would
    // unbind both.
    ConnectedCalls(JNIEnv* env, DesktopHost& desktop) : JniHostCalls(env) { s_desktop = &desktop; }
    ~ConnectedCalls() override { s_desktop = nullptr; }
};

}  // namespace

std::unique_ptr<JavaHost> JavaHost::start(const std::string& hostClass, JavaVmSettings settings, std::string& error) {
    // Copied before settings is moved away, because the error messages below still need it.
    const std::string classPath = settings.classPath;
    std::unique_ptr<JavaHost> host(new JavaHost());
    host->m_vm = JavaVirtualMachine::start(std::move(settings), error);
    if (!host->m_vm) return nullptr;
    JNIEnv* env = host->m_vm->env();

    jclass natives = env->FindClass(kNativeClass);
    if (failed(env) || !natives) {
        error = std::string("no ") + kNativeClass + " in the class path " + classPath;
        return nullptr;
    }
    // Each signature must match both the Java declaration and the C++ parameters after the class:
    // "(Ljava/lang/String;I)V" takes a String and an int and returns nothing, as postAchievement
    // does.
    const JNINativeMethod methods[] = {
        method("postScore", "(I)V", reinterpret_cast<void*>(&postScore)),
        method("postAchievement", "(Ljava/lang/String;I)V", reinterpret_cast<void*>(&postAchievement)),
        method("showRanking", "()Z", reinterpret_cast<void*>(&showRanking)),
        method("postWithImage", "(Ljava/lang/String;Ljava/lang/String;)V", reinterpret_cast<void*>(&postWithImage)),
        method("sendScreen", "(Ljava/lang/String;)V", reinterpret_cast<void*>(&sendScreen)),
        method("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
               reinterpret_cast<void*>(&sendEvent)),
    };
    const jint registered = env->RegisterNatives(natives, methods, sizeof methods / sizeof methods[0]);
    if (failed(env) || registered != JNI_OK) {
        env->DeleteLocalRef(natives);
        error = std::string("the native methods of ") + kNativeClass + " do not match this program";
        return nullptr;
    }
    // A global reference outlives this call, so the destructor can still unregister the methods,
    // also when the check below fails.
    host->m_nativeClass = env->NewGlobalRef(natives);
    env->DeleteLocalRef(natives);

    // Only checks that the class can be found, so a wrong name is reported here; the reference is
    // not kept.
    jclass game = env->FindClass(hostClass.c_str());
    if (failed(env) || !game) {
        error = "no host class " + hostClass + " in the class path " + classPath;
        return nullptr;
    }
    env->DeleteLocalRef(game);
    return host;
}

JavaHost::~JavaHost() {
    if (m_vm && m_nativeClass) {
        JNIEnv* env = m_vm->env();
        env->UnregisterNatives(static_cast<jclass>(m_nativeClass));
        env->DeleteGlobalRef(static_cast<jobject>(m_nativeClass));
    }
    // Last, since the calls above need a living JVM.
    m_vm.reset();
}

std::unique_ptr<engine::host::HostCalls> JavaHost::connect(DesktopHost& desktop) {
    // The layer works through this JVM's env and s_desktop is a bare pointer, so both this
    // JavaHost and desktop must outlive it.
    return std::make_unique<ConnectedCalls>(m_vm->env(), desktop);
}

}  // namespace host
