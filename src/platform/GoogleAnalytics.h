/*
 * Declares the analytics calls the game makes, with enums in place of free text for screens and
 * buttons.
 */
#pragma once

enum AnalyticsScreenType { TITLE = 0, MAIN = 1, RESULT = 2 };
enum AnalyticsCategoryType { BUTTON = 0 };
enum AnalyticsButtonLabelType { CUSTOM = 0, RANKING = 1, MANUAL = 2, CREDIT = 3, CREDIT_LINK = 4, SHARE = 5, BACK_TO_TITLE = 6 };

/* Holds no state, so its calls need no instance. */
class GoogleAnalytics {
public:
    static void setup();
    static void sendScreen(AnalyticsScreenType screen);
    static void sendEvent(AnalyticsCategoryType category, const char* label, AnalyticsButtonLabelType button);
};
