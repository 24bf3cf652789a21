#!/usr/bin/env bash
# The window maximised and then full screen shows the game letterboxed and
# centred, and a click lands on what is drawn under the pointer.
source "$(dirname "$0")/session.sh" "$1"
start_session
start_game --keyword-endpoint http://127.0.0.1:9/
wait_for_event '"method":"getAppVersion"'
read -r frame_w frame_h < <(window_size)

# Where the frame shows in a window of the given size: "x y w h".
shown_in() {
    awk -v fw="$frame_w" -v fh="$frame_h" -v w="$1" -v h="$2" 'BEGIN {
        k = w / fw < h / fh ? w / fw : h / fh
        sw = int(fw * k + 0.5); sh = int(fh * k + 0.5)
        print int((w - sw) / 2), int((h - sh) / 2), sw, sh }'
}
# A point of the 640x1136 design in the window now: "x y".
design_point() {
    awk -v x="$1" -v y="$2" -v sx="$sx" -v sy="$sy" -v sw="$sw" -v sh="$sh" \
        'BEGIN { print int(sx + x * sw / 640 + 0.5), int(sy + y * sh / 1136 + 0.5) }'
}
wait_for_size_change() {
    local size
    for _ in $(seq 100); do
        size="$(window_size)"
        [[ "$size" != "$1" ]] && { echo "$size"; return; }
        sleep 0.05
    done
    fail "the window kept its size $1"
}

wmctrl -i -r "$game_window" -b add,maximized_vert,maximized_horz
read -r w h < <(wait_for_size_change "$frame_w $frame_h")
read -r sx sy sw sh < <(shown_in "$w" "$h")
echo "maximised: ${w}x${h}, the ${frame_w}x${frame_h} frame shows at ${sx},${sy} ${sw}x${sh}"
(( sx > 100 )) || fail "a maximised window on a 1920x1080 screen should have bars at its sides"
read -r x y < <(design_point 200 782)
wait_for_pixel "$x" "$y" 255 194 51 "the start button is not drawn where the letterboxed frame has it"
wait_for_pixel $((sx / 2)) $((h / 2)) 0 0 0 "the left bar is not black"
wait_for_pixel $((sx + sw + sx / 2)) $((h / 2)) 0 0 0 "the right bar is not black"
read -r x y < <(design_point 320 782)
click_window "$x" "$y"
wait_for_event '"scene":"MainScene"'

# Full screen: the rules dialog of the first game, closed by its button.
xdotool key --window "$game_window" F11
read -r w h < <(wait_for_size_change "$w $h")
read -r sx sy sw sh < <(shown_in "$w" "$h")
echo "full screen: ${w}x${h}, the frame shows at ${sx},${sy} ${sw}x${sh}"
(( w == 1920 && h == 1080 )) || fail "full screen should cover the 1920x1080 screen, not ${w}x${h}"
wait_for_pixel 20 540 0 0 0 "the left bar is not black in full screen"
read -r x y < <(design_point 320 995)
click_window "$x" "$y"
wait_for_event '"file":"se_close.mp3"'
echo "window letterbox: 1 passed, 0 failed"
