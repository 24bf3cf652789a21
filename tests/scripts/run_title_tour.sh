#!/usr/bin/env bash
# Plays tests/scripts/title_tour.script headless, then checks what the title
# did along the way.
# usage: run_title_tour.sh SOLOCHAIN SCRIPT OUT_DIR [COMPARE_TOOL REFERENCE_DIR]
set -euo pipefail

game="$1"
script="$2"
out="$3"
compare="${4:-}"
reference="${5:-}"

name="title tour"
source "$(dirname "$0")/checks.sh"

rm -rf "$out"
mkdir -p "$out/run" "$out/data"
# Nothing listens on port 1: a word that went online by mistake fails at once.
SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" \
    "$game" --headless --script "$script" --out "$out/run" --lang en --seed 1 \
    --keyword-endpoint "http://127.0.0.1:1/" --data-dir "$out/data" ||
    fail "the script failed (exit $?)"

events="$out/run/events.jsonl"
[[ -s "$events" ]] || fail "no events.jsonl"

# Sounds with the effects volume in force: the sound-on confirmation starts
# while the volume is still 0.
sounds="$(sed -n 's/.*"type":"sound","file":"\([^"]*\)","volume":\([0-9.]*\).*/\1 \2/p' "$events")"
expect_sequence "sounds" "se_title_call.mp3 1
se_rule.mp3 1
se_close.mp3 1
se_credit.mp3 1
se_close.mp3 1
se_soundon.mp3 0
se_soundon.mp3 0
se_start.mp3 1
se_close.mp3 1
se_answer_right_0.mp3 1
se_game_over.mp3 1
se_end_0.mp3 1
se_title_call.mp3 1" "$sounds"

# Each toggle is stored at once.
music="$(sed -n 's/.*"op":"set","key":"USER_DEFAULT_IS_MUSIC","value":\([a-z]*\).*/\1/p' "$events")"
expect_sequence "stored sound flags" "false
true
false
true" "$music"

urls="$(sed -n 's/.*"type":"url","address":"\([^"]*\)".*/\1/p' "$events")"
[[ "$(wc -l <<<"$urls")" == 1 && -n "$urls" ]] || fail "expected one address opened, saw: $urls"

# One interstitial, asked for on the way back from the result, none at start-up.
scenes_and_interstitials="$(sed -n -e 's/.*"type":"scene","scene":"\([A-Za-z]*\)".*/\1/p' \
    -e 's/.*"call":"showInterstitial".*/interstitial/p' "$events")"
expect_sequence "scenes and interstitials" "SplashScene
TitleScene
MainScene
interstitial
TitleScene" "$scenes_and_interstitials"

for shot in title_1s title_3s title_10s title_rules title_credits title_again; do
    png="$out/run/$shot.png"
    [[ "$(head -c 4 "$png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" == "89504e47" ]] || fail "no PNG at $png"
done

[[ -n "$compare" ]] && compare_with_reference "$compare" "$reference" "$out/run" "$out/data"

echo "title tour: 1 passed, 0 failed"
