/*
 * Forwards scores, achievements and sign-in requests to static methods of the host, found by name.
 * A failed call does nothing or returns false.
 */
#include "platform/GameCenter.h"

#include "BuildSettings.h"
#include "platform/HostHelpers.h"

// Signing in is the host's own business on this platform.
void GameCenter::login() {}

void GameCenter::postScore(int score) { helper::gamecenter::callStaticScore("postScore", score); }

void GameCenter::postAchievement(AchievementType type, int value) {
    // The type indexes the id table, so values outside the enum must stop here; SCORE_100, for
    // example, reads entry 2.
    if (type < FIRST_PLAY || type > SCORE_1000) return;  // no id for it
    helper::gamecenter::callStaticVoidMethodWithStringAndInt("postAchievement", settings::kAchievementIds[type], value);
}

bool GameCenter::showScores() { return helper::gamecenter::callStaticBoolMethod("showScores"); }

bool GameCenter::showAchievements() { return helper::gamecenter::callStaticBoolMethod("showAchievements"); }

void GameCenter::signIn() { helper::gamecenter::callStaticVoidMethod("signIn"); }

void GameCenter::signOut() { helper::gamecenter::callStaticVoidMethod("signOut"); }

bool GameCenter::isSignedIn() { return helper::gamecenter::callStaticBoolMethod("isSignedIn"); }
