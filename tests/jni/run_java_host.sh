#!/usr/bin/env bash
# The Java host class as built: its ten methods have the signatures the
# game's helpers look up, and the game plays through it (the ranking
# overlay, opened by the title, shown by the native host behind it).
# usage: run_java_host.sh SOLOCHAIN JAVAP CLASS_DIR HOST_CLASS SCRIPT OUT_DIR
set -euo pipefail
game="$1" javap="$2" classes="$3" host_class="$4" script="$5" out="$6"
name="java host"
source "$(dirname "$0")/../scripts/checks.sh"

# The program loads no JVM unless --host java asks for one.
if ldd "$game" | grep -q libjvm; then fail "$game needs libjvm at load time"; fi

methods="$("$javap" -s -cp "$classes" "${host_class//\//.}" | tr -d '\r')"
for expected in \
    "postScore (I)V" "postAchievement (Ljava/lang/String;I)V" "showScores ()Z" "showAchievements ()Z" \
    "signIn ()V" "signOut ()V" "isSignedIn ()Z" "getAppVersion ()Ljava/lang/String;" \
    "postWithImage (Ljava/lang/String;Ljava/lang/String;)V" "sendScreen (Ljava/lang/String;)V" \
    "sendEvent (Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"; do
    method="${expected%% *}" descriptor="${expected#* }"
    # javap prints "public static ... name(...);" then "descriptor: ...".
    grep -A1 -E "public static [^ ]+ $method\(" <<<"$methods" | grep -qF "descriptor: $descriptor" ||
        fail "$host_class has no public static $method$descriptor"
done

rm -rf "$out"
mkdir -p "$out/run" "$out/data"
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$game" --headless --host java --script "$script" --out "$out/run" --lang ja --seed 1 \
    --keyword-endpoint "http://127.0.0.1:1/" --data-dir "$out/data" || fail "the script failed (exit $?)"
grep -q '"type":"host","method":"showScores","args":\[\],"result":true' "$out/run/events.jsonl" ||
    fail "no showScores call that returned true"

# Installed, the program takes its Java classes from its own prefix, not
# from the build tree.
prefix="$out/prefix"
cmake --install "$(dirname "$game")" --prefix "$prefix" >"$out/install.log" || fail "cmake --install failed"
installed="$(cd "$prefix/share/solochain" && pwd -P)/java"
[[ -f "$installed/$host_class.class" ]] || fail "no $host_class.class in $installed"
play_installed() {
    rm -rf "$out/installed"
    mkdir -p "$out/installed/run" "$out/installed/data"
    SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
        "$prefix/bin/solochain" --headless --host java --script "$script" --out "$out/installed/run" --lang ja \
        --seed 1 --keyword-endpoint "http://127.0.0.1:1/" --data-dir "$out/installed/data" 2>"$out/installed/err"
}
play_installed || fail "the installed game failed with --host java (exit $?): $(cat "$out/installed/err")"
grep -q '"method":"showScores","args":\[\],"result":true' "$out/installed/run/events.jsonl" ||
    fail "the installed game made no showScores call that returned true"
# Without them it stops with a message that names where it looked.
mv "$installed" "$installed.away"
status=0
play_installed || status=$?
[[ $status == 2 ]] || fail "without its classes the installed game exited $status, not 2"
grep -qF "class path $installed" "$out/installed/err" ||
    fail "the message does not name $installed: $(cat "$out/installed/err")"
echo "java host: 2 passed, 0 failed"
