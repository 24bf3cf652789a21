/*
 * Passes screen names and events to the host's tracker as strings; a null one is sent as "".
 */
#include "platform/GoogleAnalyticsTracker.h"

#include "platform/HostCall.h"

// The host starts its tracker itself.
void GoogleAnalyticsTracker::setup() {}

void GoogleAnalyticsTracker::sendScreen(const char* screenName) {
    HostCall("sendScreen", "(Ljava/lang/String;)V").string(screenName).callVoid();
}

void GoogleAnalyticsTracker::sendEvent(const char* category, const char* action, const char* label) {
    // Three string parameters and no result; the arguments must be added in this order.
    HostCall("sendEvent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V")
        .string(category)
        .string(action)
        .string(label)
        .callVoid();
}
