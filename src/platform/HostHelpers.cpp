/*
 * Pairs each helper with a fixed JNI signature and runs it through a temporary HostCall, which
 * lives until the end of the statement and then releases its references.
 */
#include "platform/HostHelpers.h"

#include "platform/HostCall.h"

namespace helper {
namespace gamecenter {

void callStaticVoidMethod(const char* name) { HostCall(name, "()V").callVoid(); }

// The Z in the signature means a boolean result, so it must go with callBoolean.
bool callStaticBoolMethod(const char* name) { return HostCall(name, "()Z").callBoolean(); }

void callStaticVoidMethodWithString(const char* name, const char* arg) {
    HostCall(name, "(Ljava/lang/String;)V").string(arg).callVoid();
}

void callStaticVoidMethodWithStringAndInt(const char* name, const char* arg, int value) {
    // The arguments follow the signature's order: the string first, then I, the int.
    HostCall(name, "(Ljava/lang/String;I)V").string(arg).number(value).callVoid();
}

void callStaticScore(const char* name, int score) { HostCall(name, "(I)V").number(score).callVoid(); }

}  // namespace gamecenter

namespace appversion {

// Despite its name it returns the host's string, or "" on failure.
std::string callStaticVoidMethod(const char* name) { return HostCall(name, "()Ljava/lang/String;").callString(); }

}  // namespace appversion

namespace socialshare {

void callStaticVoidMethodWithStringAndString(const char* name, const char* first, const char* second) {
    HostCall(name, "(Ljava/lang/String;Ljava/lang/String;)V").string(first).string(second).callVoid();
}

}  // namespace socialshare
}  // namespace helper
