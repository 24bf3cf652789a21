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
echo "java host: 1 passed, 0 failed"
