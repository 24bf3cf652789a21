#include "platform/GoogleAnalyticsTracker.h"

#include <string>

#include "BuildSettings.h"
#include "engine/host/HostCalls.h"

using engine::host::Arg;
using engine::host::LocalRef;

namespace {

LocalRef makeString(const char* text) { return engine::host::newStringUTF(text ? text : ""); }

}  // namespace

// The host starts its tracker itself.
void GoogleAnalyticsTracker::setup() {}

void GoogleAnalyticsTracker::sendScreen(const char* screenName) {
    engine::host::StaticMethodInfo info;
    if (!engine::host::getStaticMethodInfo(info, settings::kHostClass, "sendScreen", "(Ljava/lang/String;)V")) return;
    const LocalRef name = makeString(screenName);
    engine::host::callStaticVoidMethod(info, {Arg::ofString(name)});
    engine::host::deleteLocalRef(name);
    engine::host::deleteLocalRef(info.classRef);
}

void GoogleAnalyticsTracker::sendEvent(const char* category, const char* action, const char* label) {
    engine::host::StaticMethodInfo info;
    if (!engine::host::getStaticMethodInfo(info, settings::kHostClass, "sendEvent",
                                           "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"))
        return;
    const LocalRef categoryText = makeString(category);
    const LocalRef actionText = makeString(action);
    const LocalRef labelText = makeString(label);
    engine::host::callStaticVoidMethod(info,
                                       {Arg::ofString(categoryText), Arg::ofString(actionText), Arg::ofString(labelText)});
    engine::host::deleteLocalRef(labelText);
    engine::host::deleteLocalRef(actionText);
    engine::host::deleteLocalRef(categoryText);
    engine::host::deleteLocalRef(info.classRef);
}
