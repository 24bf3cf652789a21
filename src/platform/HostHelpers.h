#pragma once
#include <string>

// Calls of the host activity's static methods, one helper per signature.
// Each releases every local reference it made; a missing method gives the
// neutral result.
namespace helper {
namespace gamecenter {
void callStaticVoidMethod(const char* name);
bool callStaticBoolMethod(const char* name);
void callStaticVoidMethodWithString(const char* name, const char* arg);
void callStaticVoidMethodWithStringAndInt(const char* name, const char* arg, int value);
void callStaticScore(const char* name, int score);
}  // namespace gamecenter
namespace appversion {
std::string callStaticVoidMethod(const char* name);
}
namespace socialshare {
void callStaticVoidMethodWithStringAndString(const char* name, const char* first, const char* second);
}
}  // namespace helper
