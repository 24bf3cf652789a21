#!/usr/bin/env bash
# Plays tests/scripts/full_game.script headless against a keyword service of
# our own on the loopback, then checks what the game did along the way.
# usage: run_full_game.sh SOLOCHAIN SOLOCHAIN_KEYWORDS SCRIPT OUT_DIR [COMPARE_TOOL REFERENCE_DIR]
set -euo pipefail

game="$1"
keywords="$2"
script="$3"
out="$4"
compare="${5:-}"
reference="${6:-}"

rm -rf "$out"
mkdir -p "$out/run" "$out/data"
service_pid=""
stop_service() {
    if [[ -n "$service_pid" ]]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
}
trap stop_service EXIT

name="full game"
source "$(dirname "$0")/checks.sh"

# The service prints "listening on ADDR:PORT" first; --port 0 picks a free port.
"$keywords" --listen 127.0.0.1 --port 0 >"$out/keywords.out" 2>"$out/keywords.err" &
service_pid=$!
port=""
for _ in $(seq 1 200); do
    port="$(sed -n '1s/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$out/keywords.out")"
    [[ -n "$port" ]] && break
    kill -0 "$service_pid" 2>/dev/null || fail "the keyword service did not start: $(cat "$out/keywords.err")"
    sleep 0.05
done
[[ -n "$port" ]] || fail "the keyword service did not say its port"

# $SOLOCHAIN_GAME_FLAGS: more flags for the game, e.g. --host java.
read -r -a game_flags <<<"${SOLOCHAIN_GAME_FLAGS:-}"
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$game" --headless --script "$script" --out "$out/run" --lang ja --seed 1 \
    --keyword-endpoint "http://127.0.0.1:$port/" --data-dir "$out/data" ${game_flags[@]+"${game_flags[@]}"} ||
    fail "the script failed (exit $?)"

events="$out/run/events.jsonl"
[[ -s "$events" ]] || fail "no events.jsonl"

# Each check compares one kind of event, in order, from the title's start
# button on.
game_events="$(sed -n '/"type":"sound","file":"se_start.mp3"/,$p' "$events")"
sounds="$(sed -n 's/.*"type":"sound","file":"\([^"]*\)".*/\1/p' <<<"$game_events")"
right="se_answer_right_0.mp3"
expected_sounds="se_start.mp3
se_close.mp3
$right"
for next in 1 2 3 4 5 6 7 8 9 10; do
    expected_sounds+="
se_next_shiritori_$((next % 2 == 1 ? 0 : 1)).mp3"
    # Word 3 is first refused (it does not begin with き), then corrected.
    [[ $next == 2 ]] && expected_sounds+="
se_answer_wrong_0.mp3"
    # From the tenth word on, the second right-answer sound.
    if ((next + 1 >= 10)); then expected_sounds+="
se_answer_right_1.mp3"; else expected_sounds+="
$right"; fi
done
expected_sounds+="
se_next_shiritori_0.mp3
se_game_over.mp3
se_share.mp3
se_end_0.mp3
se_title_call.mp3"
expect_sequence "sounds" "$expected_sounds" "$sounds"

host="$(sed -n 's/.*"type":"host","method":"\([^"]*\)".*/\1/p' <<<"$game_events")"
expect_sequence "host calls" "sendScreen
sendScreen
postScore
postAchievement
postWithImage
sendEvent
sendEvent
sendScreen
getAppVersion" "$host"
grep -q '"method":"postScore","args":\[11\]' <<<"$game_events" || fail "the score posted is not 11"
# Text is written as the UTF-8 it is, readable by any JSON reader.
grep -q '"method":"sendScreen","args":\["タイトル"\]' "$events" || fail "the title's screen name is not written as text"

ads="$(sed -n 's/.*"type":"ads","sdk":"\([^"]*\)","call":"\([^"]*\)".*/\1.\2/p' <<<"$game_events")"
expect_sequence "ad calls" "AdsAdmob.loadPlugin
AdsAdmob.configDeveloperInfo
AdsAdmob.setAdsListener
AdsAdmob.showAds
NendIconModule.createNADIconLoader
NendIconModule.createNADIconView
NendIconModule.load
AdsAdmob.hideAds
NendIconModule.pause
NendIconModule.hideNADIconView
AdsAdmob.hideAds
NendIconModule.pause
NendIconModule.hideNADIconView
NendInterstitialModule.showNADInterstitialView
AdsAdmob.hideAds" "$ads"

http="$(grep -c '"type":"http","phase":"response".*"ok":true,"status":200' "$events" || true)"
[[ "$http" == 1 ]] || fail "expected one answered keyword lookup, saw $http"

jpeg="$out/data/solochain2_score.jpg"
[[ -s "$jpeg" ]] || fail "no share picture at $jpeg"
[[ "$(head -c 3 "$jpeg" | od -An -tx1 | tr -d ' \n')" == "ffd8ff" ]] || fail "$jpeg is no JPEG"
grep -q '"type":"capture","ok":true' "$events" || fail "no successful capture"

[[ -n "$compare" ]] && compare_with_reference "$compare" "$reference" "$out/run" "$out/data"

echo "full game: 1 passed, 0 failed"
