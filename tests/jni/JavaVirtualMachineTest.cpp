// A JVM library that is missing, or is not a JVM, is refused with the
// reason, before anything of a JVM is made (--host java then stops with it).
#ifndef SOLOCHAIN_NO_JAVA
#include <gtest/gtest.h>

#include <string>

#include "host/JavaVirtualMachine.h"

TEST(JavaVirtualMachine, ALibraryThatCannotServeIsRefusedWithTheReason) {
    const struct {
        std::string library, says;
    } cases[] = {
        {"/nonexistent/libjvm.so", "cannot load the Java virtual machine /nonexistent/libjvm.so"},
        {"libc.so.6", "libc.so.6 is no Java virtual machine"},
    };
    for (const auto& c : cases) {
        host::JavaVmSettings settings;
        settings.library = c.library;
        std::string error;
        EXPECT_EQ(host::JavaVirtualMachine::start(settings, error), nullptr);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}
#endif
