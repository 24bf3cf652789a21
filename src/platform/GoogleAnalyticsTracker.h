/*
 * Declares the string-level tracker calls, which keep no state themselves.
 */
#pragma once

class GoogleAnalyticsTracker {
public:
    static void setup();
    static void sendScreen(const char* screenName);
    static void sendEvent(const char* category, const char* action, const char* label);
};
