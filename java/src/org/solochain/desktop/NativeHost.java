package org.solochain.desktop;

/**
 * The native desktop host, bound by the program that embeds this virtual
 * machine before the first call. Every method runs on the game's main thread
 * (the one that calls into the host activity).
 */
public final class NativeHost {
    private NativeHost() {}

    public static native void postScore(int score);

    public static native void postAchievement(String id, int value);

    /** Shows the best scores and the achievements; true when shown. */
    public static native boolean showRanking();

    public static native void postWithImage(String message, String imagePath);

    public static native void sendScreen(String name);

    public static native void sendEvent(String category, String action, String label);
}
