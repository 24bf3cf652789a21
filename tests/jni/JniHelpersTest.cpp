#ifndef SOLOCHAIN_NO_JAVA
#include <gtest/gtest.h>
#include <jni.h>

#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BuildSettings.h"
#include "TestJvm.h"
#include "engine/core/EngineContext.h"
#include "engine/host/JniHostCalls.h"
#include "platform/HostHelpers.h"

namespace {

using CodePoints = std::vector<std::uint32_t>;

// How the test host class describes a string it received: its length in
// UTF-16 units, then its code points in hex.
std::string described(const CodePoints& cps) {
    size_t units = 0;
    std::string hex;
    char buf[16];
    for (std::uint32_t cp : cps) {
        units += cp > 0xFFFF ? 2 : 1;
        std::snprintf(buf, sizeof buf, " %x", cp);
        hex += buf;
    }
    return std::to_string(units) + ":" + hex;
}

struct Text {
    const char* name;
    std::string utf8;
    CodePoints cps;
};

// ASCII, kana, kanji and characters beyond the Basic Multilingual Plane, in
// turn: the text as the compiler wrote it, and its code points.
Text tenThousandCharacters() {
    const std::pair<const char*, std::uint32_t> cycle[] = {{"a", 'a'},       {"あ", 0x3042}, {"漢", 0x6F22},
                                                           {"😀", 0x1F600}, {"!", '!'},     {"𠮷", 0x20BB7}};
    Text t{"10000 characters", "", {}};
    for (int i = 0; i < 10000; ++i) {
        const auto& c = cycle[i % 6];
        t.utf8 += c.first;
        t.cps.push_back(c.second);
    }
    return t;
}

std::vector<Text> texts() {
    std::vector<Text> t = {
        {"empty", "", {}},
        {"ascii", "Hello, world!", {'H', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"japanese", "しりとり・漢字カナ", {0x3057, 0x308A, 0x3068, 0x308A, 0x30FB, 0x6F22, 0x5B57, 0x30AB, 0x30CA}},
        {"emoji", "😀👩‍💻", {0x1F600, 0x1F469, 0x200D, 0x1F4BB}},
    };
    t.push_back(tenThousandCharacters());
    return t;
}

class JniHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = testjvm::env();
        ASSERT_NE(m_env, nullptr) << testjvm::startError();
        engine::host::setCurrentHostCalls(&testjvm::calls());
        setQuiet(false);
        received();
    }
    void TearDown() override {
        engine::host::setCurrentHostCalls(nullptr);
        EXPECT_EQ(testjvm::takeOutput(), "") << "the JVM warned";
    }

    // What the host class received since the last call.
    std::string received() { return helper::appversion::callStaticVoidMethod("takeReceived"); }

    // Plain JNI on the host class, for what no helper does.
    void callHost(const char* name, const char* signature, const jvalue* args) {
        jclass cls = m_env->FindClass(settings::kHostClass);
        ASSERT_NE(cls, nullptr);
        jmethodID id = m_env->GetStaticMethodID(cls, name, signature);
        ASSERT_NE(id, nullptr);
        m_env->CallStaticVoidMethodA(cls, id, args);
        ASSERT_FALSE(m_env->ExceptionCheck());
        m_env->DeleteLocalRef(cls);
    }
    void setQuiet(bool quiet) {
        jvalue v;
        v.z = quiet ? JNI_TRUE : JNI_FALSE;
        callHost("setQuiet", "(Z)V", &v);
    }
    void setFlag(bool flag) {
        jvalue v;
        v.z = flag ? JNI_TRUE : JNI_FALSE;
        callHost("setFlag", "(Z)V", &v);
    }
    void setAnswer(const CodePoints& cps) {
        jintArray array = m_env->NewIntArray(static_cast<jsize>(cps.size()));
        std::vector<jint> ints(cps.begin(), cps.end());
        m_env->SetIntArrayRegion(array, 0, static_cast<jsize>(ints.size()), ints.data());
        jvalue v;
        v.l = array;
        callHost("setAnswer", "([I)V", &v);
        m_env->DeleteLocalRef(array);
    }

    engine::EngineContext m_context;  // the call layer records into its event log
    JNIEnv* m_env = nullptr;
};

TEST_F(JniHelpers, TextsArriveAndReturnWhole) {
    for (const Text& t : texts()) {
        SCOPED_TRACE(t.name);
        const char* text = t.utf8.c_str();
        const std::string d = described(t.cps);
        helper::gamecenter::callStaticVoidMethodWithString("oneString", text);
        helper::gamecenter::callStaticVoidMethodWithStringAndInt("stringAndInt", text, 7);
        helper::socialshare::callStaticVoidMethodWithStringAndString("twoStrings", text, "x");
        helper::socialshare::callStaticVoidMethodWithStringAndString("twoStrings", "", text);
        EXPECT_EQ(received(), "oneString(" + d + ")\nstringAndInt(" + d + ",7)\ntwoStrings(" + d + ",1: 78)\n" +
                                  "twoStrings(0:," + d + ")\n");

        setAnswer(t.cps);
        EXPECT_EQ(helper::appversion::callStaticVoidMethod("answer"), t.utf8);
        EXPECT_EQ(received(), "answer()\n");
    }
}

TEST_F(JniHelpers, NumbersFlagsAndNoArguments) {
    for (int n : {INT_MIN, -1, 0, 100, INT_MAX}) {
        helper::gamecenter::callStaticScore("score", n);
        helper::gamecenter::callStaticVoidMethodWithStringAndInt("stringAndInt", "", n);
        EXPECT_EQ(received(), "score(" + std::to_string(n) + ")\nstringAndInt(0:," + std::to_string(n) + ")\n");
    }
    for (bool flag : {true, false}) {
        setFlag(flag);
        EXPECT_EQ(helper::gamecenter::callStaticBoolMethod("flag"), flag);
    }
    helper::gamecenter::callStaticVoidMethod("noArguments");
    helper::gamecenter::callStaticVoidMethodWithString("oneString", nullptr);
    EXPECT_EQ(helper::appversion::callStaticVoidMethod("nullAnswer"), "");
    EXPECT_EQ(received(), "flag()\nflag()\nnoArguments()\noneString(0:)\nnullAnswer()\n");
}

// A method that is missing, one whose signature suits no helper, and one
// that throws: every helper gives its neutral result, the exception is
// cleared (-Xcheck:jni stops the program at the next JNI call otherwise),
// and the next call works.
TEST_F(JniHelpers, MissingWrongAndThrowingMethodsGiveNeutralResults) {
    struct Names {
        const char *missing, *wrong, *throwing;
    };
    const Names v{"missing", "wrongSignature", "throwingVoid"};
    const Names b{"missing", "wrongSignature", "throwingFlag"};
    const Names s{"missing", "wrongSignature", "throwingString"};
    const Names si{"missing", "wrongSignature", "throwingStringAndInt"};
    const Names i{"missing", "wrongSignature", "throwingScore"};
    const Names t{"missing", "wrongSignature", "throwingAnswer"};
    const Names ss{"missing", "wrongSignature", "throwingTwoStrings"};
    setFlag(true);
    setAnswer({'v', '1'});
    for (int k = 0; k < 3; ++k) {
        auto pick = [k](const Names& n) { return k == 0 ? n.missing : k == 1 ? n.wrong : n.throwing; };
        SCOPED_TRACE(pick(v));
        helper::gamecenter::callStaticVoidMethod(pick(v));
        EXPECT_FALSE(helper::gamecenter::callStaticBoolMethod(pick(b)));
        helper::gamecenter::callStaticVoidMethodWithString(pick(s), "あ");
        helper::gamecenter::callStaticVoidMethodWithStringAndInt(pick(si), "あ", 1);
        helper::gamecenter::callStaticScore(pick(i), 1);
        EXPECT_EQ(helper::appversion::callStaticVoidMethod(pick(t)), "");
        helper::socialshare::callStaticVoidMethodWithStringAndString(pick(ss), "あ", "い");
        EXPECT_EQ(received(), "");

        // The game goes on.
        EXPECT_TRUE(helper::gamecenter::callStaticBoolMethod("flag"));
        EXPECT_EQ(helper::appversion::callStaticVoidMethod("answer"), "v1");
        EXPECT_EQ(received(), "flag()\nanswer()\n");
    }
}

// Every helper deletes every local reference it makes: 100,000 calls of each
// in one local frame of 16 stay within it (-Xcheck:jni warns as soon as a
// frame holds more than it was given).
TEST_F(JniHelpers, LocalReferencesStayBalanced) {
    setQuiet(true);
    setAnswer({0x1F600});
    ASSERT_EQ(m_env->PushLocalFrame(16), JNI_OK);
    std::string warnings;
    for (int n = 0; n < 100000 && warnings.empty(); ++n) {
        helper::gamecenter::callStaticVoidMethod("noArguments");
        helper::gamecenter::callStaticBoolMethod("flag");
        helper::gamecenter::callStaticVoidMethodWithString("oneString", "あ");
        helper::gamecenter::callStaticVoidMethodWithStringAndInt("stringAndInt", "a", n);
        helper::gamecenter::callStaticScore("score", n);
        helper::appversion::callStaticVoidMethod("answer");
        helper::socialshare::callStaticVoidMethodWithStringAndString("twoStrings", "a", "b");
        helper::gamecenter::callStaticScore("missing", n);
        helper::gamecenter::callStaticScore("throwingScore", n);
        // A leak is seen at once; the remaining calls would only repeat it.
        if (n % 1000 == 0) warnings = testjvm::takeOutput();
    }
    m_env->PopLocalFrame(nullptr);
    setQuiet(false);
    EXPECT_EQ(warnings.substr(0, 300), "") << "a helper left local references behind";
}

// The check above would see a leak: references kept past a frame's size
// make the JVM warn.
TEST_F(JniHelpers, TheJvmSeesLocalReferencesLeftBehind) {
    ASSERT_EQ(m_env->PushLocalFrame(16), JNI_OK);
    for (int n = 0; n < 100; ++n) testjvm::calls().newString("kept");
    m_env->PopLocalFrame(nullptr);
    EXPECT_NE(testjvm::takeOutput().find("exceeds capacity"), std::string::npos);
}

// The JVM's environment belongs to the thread that made it: calls from
// another thread reach nothing and give the neutral result.
TEST_F(JniHelpers, CallsFromAnotherThreadGiveNeutralResults) {
    setFlag(true);
    setAnswer({'a'});
    bool flag = true;
    std::string answer = "x";
    std::thread other([&] {
        helper::gamecenter::callStaticScore("score", 1);
        flag = helper::gamecenter::callStaticBoolMethod("flag");
        answer = helper::appversion::callStaticVoidMethod("answer");
    });
    other.join();
    EXPECT_FALSE(flag);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(received(), "");
}

}  // namespace
#else
#include <gtest/gtest.h>

TEST(JniHelpers, NeedAJdk) { GTEST_SKIP() << "built without a JDK (install openjdk-17-jdk-headless)"; }
#endif
