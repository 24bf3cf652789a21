package org.solochain.app;

import org.solochain.desktop.NativeHost;

/**
 * The host activity's static methods, as the native game calls them over JNI,
 * for the desktop. The sign-in state and the version are this class's own;
 * the leaderboard, the ranking overlay, sharing and analytics are the native
 * desktop host's, reached through {@link NativeHost}, so that both hosts keep
 * the same files in the game's data folder and the overlays are drawn in the
 * game's window.
 */
public final class AppActivity {
    private static boolean signedIn;

    private AppActivity() {}

    public static void postScore(int score) {
        NativeHost.postScore(score);
    }

    public static void postAchievement(String id, int value) {
        if (id == null || id.isEmpty()) return;
        NativeHost.postAchievement(id, value);
    }

    public static boolean showScores() {
        return NativeHost.showRanking();
    }

    public static boolean showAchievements() {
        return NativeHost.showRanking();
    }

    public static void signIn() {
        signedIn = true;
    }

    public static void signOut() {
        signedIn = false;
    }

    public static boolean isSignedIn() {
        return signedIn;
    }

    public static String getAppVersion() {
        return BuildInfo.VERSION;
    }

    public static void postWithImage(String message, String imagePath) {
        NativeHost.postWithImage(orEmpty(message), orEmpty(imagePath));
    }

    public static void sendScreen(String name) {
        NativeHost.sendScreen(orEmpty(name));
    }

    public static void sendEvent(String category, String action, String label) {
        NativeHost.sendEvent(orEmpty(category), orEmpty(action), orEmpty(label));
    }

    private static String orEmpty(String s) {
        return s == null ? "" : s;
    }
}
