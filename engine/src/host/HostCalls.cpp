/*
 * Wraps the virtual lookUp and invoke functions of a host layer with the checks and logging common
 * to all of them. A caller first resolves a StaticMethod, then passes it to the call function that
 * fits its result; an id of 0 means unresolved and turns the call into a no-op. Calls that go
 * through are written to the event log when it is enabled.
 */
#include "engine/host/HostCalls.h"

#include <optional>

#include "engine/core/EventLog.h"
#include "engine/core/Value.h"

namespace engine {
namespace host {
namespace {

// Not owned here: whoever sets it must keep the object alive or set null first.
HostCalls* s_current = nullptr;

}  // namespace

bool HostCalls::findStaticMethod(StaticMethod& method, const char* className, const char* name,
                                 const char* signature) {
    method = StaticMethod();
    if (!className || !name || !signature) return false;
    if (!lookUp(method, className, name, signature)) {
        // Clears whatever a failed lookUp may have filled in, so the id is 0 again.
        method = StaticMethod();
        return false;
    }
    method.name = name;
    return true;
}

namespace {

// After the call, so that the record follows whatever the host did meanwhile.
void record(HostCalls& calls, const StaticMethod& method, const std::vector<Arg>& args,
            std::optional<Value> result) {
    // String arguments are read back through their references, so these must still be live after
    // the call.
    if (!EventLog::enabled()) return;
    ValueVector list;
    for (const Arg& a : args) list.push_back(a.kind == Arg::Kind::Int ? Value(a.number) : Value(calls.stringText(a.string)));
    EventLog::Fields fields{{"method", Value(method.name)}, {"args", Value(std::move(list))}};
    if (result) fields.emplace_back("result", std::move(*result));
    EventLog::record("host", fields);
}

}  // namespace

void HostCalls::callVoid(const StaticMethod& method, const std::vector<Arg>& args) {
    if (method.id == 0) return;
    invokeVoid(method, args);
    record(*this, method, args, std::nullopt);
}

bool HostCalls::callBoolean(const StaticMethod& method, const std::vector<Arg>& args) {
    if (method.id == 0) return false;
    const bool result = invokeBoolean(method, args);
    record(*this, method, args, Value(result));
    return result;
}

LocalRef HostCalls::callObject(const StaticMethod& method, const std::vector<Arg>& args) {
    if (method.id == 0) return 0;
    const LocalRef result = invokeObject(method, args);
    // Checked here as well, so that the result's text is fetched only when it will be logged.
    if (EventLog::enabled()) record(*this, method, args, Value(stringText(result)));
    return result;
}

HostCalls* currentHostCalls() { return s_current; }

void setCurrentHostCalls(HostCalls* calls) { s_current = calls; }

}  // namespace host
}  // namespace engine
