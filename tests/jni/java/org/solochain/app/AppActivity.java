package org.solochain.app;

/**
 * A host class for testing the call helpers over JNI. It has one method for
 * each helper's signature, which notes what it received; a method whose
 * signature suits no helper; and one method for each signature that throws.
 * The test reads the notes and sets what the methods answer.
 */
public final class AppActivity {
    private static final StringBuilder received = new StringBuilder();
    private static boolean quiet;
    private static boolean flag;
    private static String answer = "";

    private AppActivity() {}

    public static void noArguments() {
        note("noArguments");
    }

    public static boolean flag() {
        note("flag");
        return flag;
    }

    public static void oneString(String s) {
        note("oneString", s);
    }

    public static void stringAndInt(String s, int i) {
        note("stringAndInt", s, i);
    }

    public static void score(int score) {
        note("score", score);
    }

    public static String answer() {
        note("answer");
        return answer;
    }

    public static String nullAnswer() {
        note("nullAnswer");
        return null;
    }

    public static void twoStrings(String a, String b) {
        note("twoStrings", a, b);
    }

    /** Its signature is no helper's. */
    public static void wrongSignature(long value) {
        note("wrongSignature", value);
    }

    public static void throwingVoid() {
        throw new IllegalStateException("thrown on purpose");
    }

    public static boolean throwingFlag() {
        throw new IllegalStateException("thrown on purpose");
    }

    public static void throwingString(String s) {
        throw new IllegalArgumentException(s);
    }

    public static void throwingStringAndInt(String s, int i) {
        throw new IllegalArgumentException(s + i);
    }

    public static void throwingScore(int score) {
        throw new ArithmeticException("score " + score);
    }

    public static String throwingAnswer() {
        throw new UnsupportedOperationException("no answer");
    }

    public static void throwingTwoStrings(String a, String b) {
        throw new IllegalArgumentException(a + b);
    }

    // --- for the test

    /** What the methods received since the last call, one line per call, in ASCII. */
    public static String takeReceived() {
        String notes = received.toString();
        received.setLength(0);
        return notes;
    }

    public static void setAnswer(int[] codePoints) {
        answer = new String(codePoints, 0, codePoints.length);
    }

    public static void setFlag(boolean value) {
        flag = value;
    }

    /** Quiet methods note nothing (for many calls in a row). */
    public static void setQuiet(boolean value) {
        quiet = value;
    }

    private static void note(String method, Object... args) {
        if (quiet) return;
        received.append(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) received.append(',');
            received.append(args[i] instanceof String ? describe((String) args[i]) : String.valueOf(args[i]));
        }
        received.append(")\n");
    }

    /** A string as its length in UTF-16 units and its code points in hex. */
    private static String describe(String s) {
        StringBuilder b = new StringBuilder().append(s.length()).append(':');
        s.codePoints().forEach(cp -> b.append(' ').append(Integer.toHexString(cp)));
        return b.toString();
    }
}
