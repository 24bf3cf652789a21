/*
 * Turns the game's screen and button enums into the Japanese names that the tracker sends.
 */
#include "platform/GoogleAnalytics.h"

#include "platform/GoogleAnalyticsTracker.h"

void GoogleAnalytics::setup() { GoogleAnalyticsTracker::setup(); }

void GoogleAnalytics::sendScreen(AnalyticsScreenType screen) {
    // The title's name also serves as the fallback for an unknown screen value.
    const char* name = "タイトル";
    if (screen == MAIN) name = "しりとり";
    if (screen == RESULT) name = "リザルト";
    GoogleAnalyticsTracker::sendScreen(name);
}

void GoogleAnalytics::sendEvent(AnalyticsCategoryType category, const char* label, AnalyticsButtonLabelType button) {
    if (category != BUTTON) return;
    // A null label becomes "". The named buttons below replace the caller's label, so it counts
    // only for CUSTOM or an unknown button.
    const char* text = label ? label : "";
    switch (button) {
        case RANKING: text = "ランキング"; break;
        case MANUAL: text = "マニュアル"; break;
        case CREDIT: text = "クレジット"; break;
        case CREDIT_LINK: text = "クレジット内のリンク"; break;
        case SHARE: text = "共有"; break;
        case BACK_TO_TITLE: text = "タイトルへ戻る"; break;
        default: break;  // CUSTOM and anything unknown: the caller's label
    }
    GoogleAnalyticsTracker::sendEvent("ボタン", "押下", text);
}
