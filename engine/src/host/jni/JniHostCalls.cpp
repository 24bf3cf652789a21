/*
 * Wraps the JNI calls that find static Java methods, invoke them and move strings across. lookUp
 * fills a StaticMethod, which the invoke methods then take together with their arguments. Apart
 * from textOf, which is handed its environment, the operations do nothing away from the thread
 * that built the object. A Java exception is cleared after the call that raised it, so callers see
 * a failure only as false, 0 or an empty string.
 */
#include "engine/host/JniHostCalls.h"

#include <jni.h>

#include "host/Utf16.h"

namespace engine {
namespace host {
namespace {

jobject object(LocalRef ref) { return reinterpret_cast<jobject>(ref); }
LocalRef ref(jobject object) { return reinterpret_cast<LocalRef>(object); }
jclass classOf(const StaticMethod& method) { return static_cast<jclass>(object(method.classRef)); }
jmethodID methodOf(const StaticMethod& method) { return reinterpret_cast<jmethodID>(method.id); }

// The CallStatic...MethodA functions read one jvalue per parameter and check no types, so the
// order and kinds of args must match the signature given to lookUp.
std::vector<jvalue> values(const std::vector<Arg>& args) {
    std::vector<jvalue> out(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].kind == Arg::Kind::Int)
            out[i].i = args[i].number;
        else
            out[i].l = object(args[i].string);
    }
    return out;
}

}  // namespace

JniHostCalls::JniHostCalls(JNIEnv* env) : m_env(env), m_thread(std::this_thread::get_id()) {
    if (!m_env) return;
    jclass local = m_env->FindClass("java/lang/String");
    if (failed() || !local) return;
    // A local reference ends when the native call returns to Java; the global one lasts until the
    // destructor deletes it.
    m_stringClass = ref(m_env->NewGlobalRef(local));
    m_env->DeleteLocalRef(local);
}

JniHostCalls::~JniHostCalls() {
    if (usable() && m_stringClass) m_env->DeleteGlobalRef(object(m_stringClass));
}

// A JNIEnv is valid only on the thread it belongs to.
bool JniHostCalls::usable() const { return m_env && std::this_thread::get_id() == m_thread; }

// Clears the exception it reports, since few JNI calls are allowed while one is pending; asking
// again gives false. Needs a non-null m_env, which callers check first.
bool JniHostCalls::failed() const {
    if (!m_env->ExceptionCheck()) return false;
    m_env->ExceptionClear();
    return true;
}

bool JniHostCalls::lookUp(StaticMethod& method, const char* className, const char* name, const char* signature) {
    if (!usable()) return false;
    jclass cls = m_env->FindClass(className);
    if (failed() || !cls) return false;
    jmethodID id = m_env->GetStaticMethodID(cls, name, signature);
    if (failed() || !id) {
        m_env->DeleteLocalRef(cls);
        return false;
    }
    // The class goes out as a local reference, so method can be used only while that reference
    // lives.
    method.classRef = ref(cls);
    method.id = reinterpret_cast<std::uintptr_t>(id);
    return true;
}

LocalRef JniHostCalls::newString(const std::string& utf8) {
    if (!usable()) return 0;
    const std::vector<std::uint16_t> units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(std::uint16_t), "jchar is a UTF-16 unit");
    jstring s = m_env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (failed()) return 0;
    return ref(s);
}

// Makes no thread check: env must belong to the current thread.
std::string JniHostCalls::textOf(JNIEnv* env, LocalRef string) {
    if (!env || !string) return {};
    jstring s = static_cast<jstring>(object(string));
    // Counted in UTF-16 units, the same measure GetStringRegion uses.
    const jsize length = env->GetStringLength(s);
    std::vector<std::uint16_t> units(static_cast<size_t>(length));
    if (length > 0) env->GetStringRegion(s, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return utf16ToUtf8(units.data(), units.size());
}

std::string JniHostCalls::stringText(LocalRef string) { return usable() ? textOf(m_env, string) : std::string(); }

void JniHostCalls::deleteLocalRef(LocalRef ref) {
    if (usable() && ref) m_env->DeleteLocalRef(object(ref));
}

void JniHostCalls::invokeVoid(const StaticMethod& method, const std::vector<Arg>& args) {
    if (!usable()) return;
    const std::vector<jvalue> v = values(args);
    m_env->CallStaticVoidMethodA(classOf(method), methodOf(method), v.data());
    // Called for its effect: a pending exception would disturb the next JNI call.
    failed();
}

bool JniHostCalls::invokeBoolean(const StaticMethod& method, const std::vector<Arg>& args) {
    if (!usable()) return false;
    const std::vector<jvalue> v = values(args);
    const jboolean result = m_env->CallStaticBooleanMethodA(classOf(method), methodOf(method), v.data());
    // failed() comes first, as the result means nothing after an exception.
    return !failed() && result == JNI_TRUE;
}

LocalRef JniHostCalls::invokeObject(const StaticMethod& method, const std::vector<Arg>& args) {
    if (!usable()) return 0;
    const std::vector<jvalue> v = values(args);
    jobject result = m_env->CallStaticObjectMethodA(classOf(method), methodOf(method), v.data());
    if (failed()) return 0;
    // Only a string is text the caller can read.
    if (result && !(m_stringClass && m_env->IsInstanceOf(result, static_cast<jclass>(object(m_stringClass))))) {
        // A null m_stringClass also leads here, for any non-null result. The caller gets 0 and
        // could not release the reference itself.
        m_env->DeleteLocalRef(result);
        return 0;
    }
    return ref(result);
}

}  // namespace host
}  // namespace engine
