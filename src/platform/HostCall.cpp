/*
 * Runs one host call in steps: look up the method, add arguments, call, then release the
 * references. Each step checks ready(), so a failure early in the chain turns the rest into
 * no-ops.
 */
#include "platform/HostCall.h"

#include "BuildSettings.h"

using engine::host::Arg;
using engine::host::LocalRef;

HostCall::HostCall(const char* method, const char* signature) : m_calls(engine::host::currentHostCalls()) {
    if (m_calls && method && m_calls->findStaticMethod(m_method, settings::kHostClass, method, signature))
        keep(m_method.classRef);
}

HostCall::~HostCall() {
    if (!m_calls) return;
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) m_calls->deleteLocalRef(*it);
}

void HostCall::keep(LocalRef ref) {
    if (ref) m_made.push_back(ref);
}

HostCall& HostCall::string(const char* utf8) {
    if (!ready()) return *this;
    const LocalRef text = m_calls->newString(utf8 ? utf8 : "");
    if (!text) {
        // Makes ready() false for good, so the method is never called with an argument missing.
        m_argsMade = false;
        return *this;
    }
    keep(text);
    m_args.push_back(Arg::ofString(text));
    return *this;
}

HostCall& HostCall::number(int value) {
    if (ready()) m_args.push_back(Arg::ofInt(value));
    return *this;
}

void HostCall::callVoid() {
    if (ready()) m_calls->callVoid(m_method, m_args);
}

bool HostCall::callBoolean() { return ready() && m_calls->callBoolean(m_method, m_args); }

std::string HostCall::callString() {
    if (!ready()) return {};
    const LocalRef returned = m_calls->callObject(m_method, m_args);
    // Kept before the text is read, so the destructor releases it after the result string has been
    // built.
    keep(returned);
    return returned ? m_calls->stringText(returned) : std::string();
}
