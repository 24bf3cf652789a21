#pragma once
#ifndef SOLOCHAIN_NO_JAVA
// The test program's one JVM, made before the first test with -Xcheck:jni
// on the test host class and destroyed after the last; what it prints is
// kept, so that a test can fail on any warning.
#include <jni.h>

#include <string>

namespace engine {
namespace host {
class JniHostCalls;
}
}  // namespace engine

namespace testjvm {

// Null when the JVM did not start (startError says why).
JNIEnv* env();
engine::host::JniHostCalls& calls();
const std::string& startError();
// What the JVM printed since the last call.
std::string takeOutput();

}  // namespace testjvm
#endif
