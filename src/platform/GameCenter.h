/*
 * Declares the game's link to the host's score and achievement service.
 */
#pragma once

/* The values are indexes into the achievement id table, so their order must match it. */
enum AchievementType { FIRST_PLAY = 0, SCORE_50 = 1, SCORE_100 = 2, SCORE_500 = 3, SCORE_1000 = 4 };

class GameCenter {
public:
    static void login();
    static void postScore(int score);
    static void postAchievement(AchievementType type, int value);
    static bool showScores();
    static bool showAchievements();
    void signIn();
    void signOut();
    bool isSignedIn();
};
