#pragma once
#include <string>
#include <vector>

#include "engine/host/HostCalls.h"

// One call of a static method of the host class, through the host call layer
// in use: the constructor looks the method up, the arguments become host
// values, and the destructor deletes every local reference the call made
// (the strings, the returned string and the class reference). A missing
// host, class or method, a string the host could not make and a failed call
// all give the neutral result: nothing, false or "".
class HostCall {
public:
    HostCall(const char* method, const char* signature);
    ~HostCall();
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

    HostCall& string(const char* utf8);  // null stands for ""
    HostCall& number(int value);

    void callVoid();
    bool callBoolean();
    std::string callString();

private:
    bool ready() const { return m_calls && m_method.id != 0 && m_argsMade; }
    void keep(engine::host::LocalRef ref);

    engine::host::HostCalls* m_calls;
    engine::host::StaticMethod m_method;
    std::vector<engine::host::Arg> m_args;
    std::vector<engine::host::LocalRef> m_made;
    bool m_argsMade = true;
};
