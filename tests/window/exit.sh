#!/usr/bin/env bash
# Closing the window ends the process within half a second, early (while the
# sound device is new, when closing it would wait longest) and after play,
# and what the game stored is on disk. A machine busy with other work can
# hold one close up; a fault holds up every one, so each case has three tries.
source "$(dirname "$0")/session.sh" "$1"
start_session

# Milliseconds from asking the window to close until the process is gone.
close_and_time() {
    local start end
    start=$(date +%s%N)
    wmctrl -i -c "$game_window"
    for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.005; done
    end=$(date +%s%N)
    kill -0 "$game_pid" 2>/dev/null && fail "the game still runs 1.5 s after its window was closed"
    echo "$(( (end - start) / 1000000 ))"
}

closed_early() {
    start_game
    sleep 0.8
}

# A game begun (the first game's flag is stored), then closed at once.
closed_in_play() {
    start_game
    # The title's buttons are in place once it has shown the version.
    wait_for_event '"method":"getAppVersion"'
    read -r w h < <(window_size)
    sleep 0.3
    click_window $((w / 2)) $((h * 782 / 1136))
    wait_for_event '"key":"USER_DEFAULT_IS_FIRST_GAME"'
}

for case in closed_early closed_in_play; do
    times=()
    for try in 1 2 3; do
        as_user rm -rf "$session_dir/data" "$session_dir/out"
        "$case"
        ms=$(close_and_time)
        times+=("$ms")
        (( ms < 500 )) && break
    done
    echo "$case: the process ended ${times[*]} ms after the close"
    (( ms < 500 )) || fail "$case: the process took ${times[*]} ms to end after the window was closed"
done
key_hex=$(printf '%s' USER_DEFAULT_IS_FIRST_GAME | od -An -tx1 | tr -d ' \n')
grep -q "$key_hex" "$session_dir/data/settings.dat" || fail "the stored settings lack the first game's flag"
echo "window exit: 1 passed, 0 failed"
