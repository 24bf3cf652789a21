#include "platform/HostHelpers.h"

#include <initializer_list>

#include "BuildSettings.h"
#include "engine/host/HostCalls.h"

using engine::host::Arg;
using engine::host::LocalRef;
using engine::host::StaticMethodInfo;

namespace {

// Looks the method up on the host class; false when class or method is missing.
bool findMethod(StaticMethodInfo& info, const char* name, const char* signature) {
    return name && engine::host::getStaticMethodInfo(info, settings::kHostClass, name, signature);
}

LocalRef makeString(const char* text) { return engine::host::newStringUTF(text ? text : ""); }

// Releases the local references of one call, the class reference included.
void release(const StaticMethodInfo& info, std::initializer_list<LocalRef> refs = {}) {
    for (LocalRef ref : refs)
        if (ref) engine::host::deleteLocalRef(ref);
    engine::host::deleteLocalRef(info.classRef);
}

}  // namespace

namespace helper {
namespace gamecenter {

void callStaticVoidMethod(const char* name) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "()V")) return;
    engine::host::callStaticVoidMethod(info);
    release(info);
}

bool callStaticBoolMethod(const char* name) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "()Z")) return false;
    const bool result = engine::host::callStaticBooleanMethod(info);
    release(info);
    return result;
}

void callStaticVoidMethodWithString(const char* name, const char* arg) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "(Ljava/lang/String;)V")) return;
    const LocalRef text = makeString(arg);
    engine::host::callStaticVoidMethod(info, {Arg::ofString(text)});
    release(info, {text});
}

void callStaticVoidMethodWithStringAndInt(const char* name, const char* arg, int value) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "(Ljava/lang/String;I)V")) return;
    const LocalRef text = makeString(arg);
    engine::host::callStaticVoidMethod(info, {Arg::ofString(text), Arg::ofInt(value)});
    release(info, {text});
}

void callStaticScore(const char* name, int score) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "(I)V")) return;
    engine::host::callStaticVoidMethod(info, {Arg::ofInt(score)});
    release(info);
}

}  // namespace gamecenter

namespace appversion {

std::string callStaticVoidMethod(const char* name) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "()Ljava/lang/String;")) return {};
    const LocalRef returned = engine::host::callStaticObjectMethod(info);
    std::string text = returned ? engine::host::getStringUTFChars(returned) : std::string();
    release(info, {returned});
    return text;
}

}  // namespace appversion

namespace socialshare {

void callStaticVoidMethodWithStringAndString(const char* name, const char* first, const char* second) {
    StaticMethodInfo info;
    if (!findMethod(info, name, "(Ljava/lang/String;Ljava/lang/String;)V")) return;
    const LocalRef firstText = makeString(first);
    const LocalRef secondText = makeString(second);
    engine::host::callStaticVoidMethod(info, {Arg::ofString(firstText), Arg::ofString(secondText)});
    release(info, {firstText, secondText});
}

}  // namespace socialshare
}  // namespace helper
