// One postScore, as the game makes it (GameCenter::postScore through the
// call helper: look the method up, call, delete the class reference),
// through the simulated host call layer and through JNI into a JVM embedded
// in this program. On both sides the host does nothing with the score, so
// what is measured is the bridge.
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "BuildSettings.h"
#include "engine/core/EngineContext.h"
#include "engine/host/SimulatedHostCalls.h"
#include "platform/GameCenter.h"

#ifdef SOLOCHAIN_JAVA_HOST
#include <jni.h>

#include "engine/host/JniHostCalls.h"
#include "host/JavaVirtualMachine.h"
#endif

namespace {

void simulatedPostScore(benchmark::State& state) {
    engine::EngineContext context;
    engine::host::SimulatedHostCalls calls;
    calls.registerStaticMethod(settings::kHostClass, "postScore", "(I)V",
                               [](const std::vector<engine::host::HostValue>&) { return std::string(); });
    engine::host::setCurrentHostCalls(&calls);
    int score = 0;
    for (auto _ : state) GameCenter::postScore(++score);
    engine::host::setCurrentHostCalls(nullptr);
}
BENCHMARK(simulatedPostScore);

#ifdef SOLOCHAIN_JAVA_HOST
std::unique_ptr<host::JavaVirtualMachine> s_jvm;

// The host class hands the score to its native host: here a native method
// that drops it.
void JNICALL dropScore(JNIEnv*, jclass, jint) {}

void jniPostScore(benchmark::State& state) {
    if (!s_jvm) {
        state.SkipWithError("no JVM");
        return;
    }
    engine::EngineContext context;
    engine::host::JniHostCalls calls(s_jvm->env());
    engine::host::setCurrentHostCalls(&calls);
    int score = 0;
    for (auto _ : state) GameCenter::postScore(++score);
    engine::host::setCurrentHostCalls(nullptr);
}
BENCHMARK(jniPostScore);

void startJvm() {
    host::JavaVmSettings settings;
    settings.library = host::JavaVirtualMachine::builtLibrary();
    settings.classPath = host::JavaVirtualMachine::builtClassPath();
    std::string error;
    s_jvm = host::JavaVirtualMachine::start(std::move(settings), error);
    if (!s_jvm) {
        std::fprintf(stderr, "host_calls: %s\n", error.c_str());
        return;
    }
    JNIEnv* env = s_jvm->env();
    jclass natives = env->FindClass("org/solochain/desktop/NativeHost");
    JNINativeMethod method{const_cast<char*>("postScore"), const_cast<char*>("(I)V"),
                           reinterpret_cast<void*>(&dropScore)};
    if (!natives || env->RegisterNatives(natives, &method, 1) != JNI_OK) {
        env->ExceptionClear();
        std::fprintf(stderr, "host_calls: the host classes are not at %s\n", host::JavaVirtualMachine::builtClassPath().c_str());
        s_jvm.reset();
        return;
    }
    env->DeleteLocalRef(natives);
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef SOLOCHAIN_JAVA_HOST
    startJvm();
#endif
    bench::RatioReporter reporter({{"postScore through JNI / through the simulated layer", "jniPostScore",
                                    "simulatedPostScore"}});
    const int status = bench::runBenchmarks(argc, argv, reporter);
#ifdef SOLOCHAIN_JAVA_HOST
    s_jvm.reset();
#endif
    return status;
}
