#!/usr/bin/env bash
# Typing through a real input method: ibus with mozc. Romaji keys compose
# hiragana (shown underlined in the edit box), the space key converts to
# kanji, the return key commits them into the box.
source "$(dirname "$0")/session.sh" "$1"
start_session with-input-method
start_game --keyword-endpoint http://127.0.0.1:9/
wait_for_event '"method":"getAppVersion"'
read -r w h < <(window_size)
at() { click_window $((w * $1 / 640)) $((h * $2 / 1136)); }
at 320 782   # start
wait_for_event '"scene":"MainScene"'
sleep 0.5
at 320 995   # the first game's rules: close
wait_for_event '"file":"se_close.mp3"'
sleep 0.3
at 320 1000  # add a word: the input dialog opens with the keyboard
# Its panel drawn: the text input has started.
wait_for_pixel $((w * 114 / 640)) $((h * 343 / 1136)) 36 65 92 "the input dialog did not open"

xdotool type --delay 60 kanji
wait_for_event '"composition":"かんじ","underlined":true'
xdotool key space
# Converted: kanji in the composition, still underlined.
wait_for_event $'"composition":"[^"]*[\xe4-\xe9][^"]*","underlined":true'
xdotool key Return
wait_for_event $'"type":"edit","text":"[^"]*[\xe4-\xe9][^"]*","composition":"","underlined":false'
committed="$(LC_ALL=C grep '"type":"edit"' "$session_dir/out/events.jsonl" | tail -1)"
echo "committed: $committed"
echo "window input method: 1 passed, 0 failed"
