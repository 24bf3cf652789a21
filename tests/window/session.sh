# A desktop session of our own for the window tests, sourced by them: a
# virtual X screen of 1920x1080 with a window manager, a D-Bus session, a
# sound server that plays into nothing, and (on request) ibus with mozc.
# Everything runs as one unprivileged user (nobody when the tests run as
# root: mozc's server and the sound server refuse to run as root) and is
# stopped, by process id, when the test ends.
#
# usage: source session.sh GAME_BINARY; start_session [with-input-method]
set -euo pipefail

game_binary="$1"
# The window runs are judged by what they show and how fast they end; the
# system libraries they load keep memory that a leak check would report.
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
session_dir="$(mktemp -d "${TMPDIR:-/tmp}/solochain-window.XXXXXX")"
chmod 755 "$session_dir"
session_pids=()

# The orphans whose home is this session's: what the session's programs
# started and let go (mozc starts its server that way).
session_orphans() {
    local stat pid
    for stat in /proc/[0-9]*/stat; do
        pid="${stat#/proc/}"
        pid="${pid%/stat}"
        [[ "$(awk '{ print $4 }' "$stat" 2>/dev/null || true)" == 1 ]] || continue
        if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "HOME=$session_dir/home"; then
            echo "$pid"
        fi
    done
}

stop_pids() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
        kill -9 "$pid" 2>/dev/null || true
    done
}

stop_session() {
    local reversed=() orphans
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do reversed+=("${session_pids[i]}"); done
    stop_pids "${reversed[@]}"
    # A client that goes may start them anew on its way out: look again.
    for _ in 1 2 3 4 5; do
        sleep 0.1
        mapfile -t orphans < <(session_orphans)
        [[ ${#orphans[@]} -eq 0 ]] && break
        stop_pids "${orphans[@]}"
    done
    # SOLOCHAIN_KEEP_SESSION=1 keeps the logs for a look.
    if [[ -n "${SOLOCHAIN_KEEP_SESSION:-}" ]]; then echo "session kept in $session_dir" >&2; else rm -rf "$session_dir"; fi
}
trap stop_session EXIT

fail() {
    echo "window test: $*" >&2
    exit 1
}

# The user that runs the session, and a home of its own.
run_as=()
if [[ "$(id -u)" -eq 0 ]]; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$session_dir"
fi
as_user() { "${run_as[@]}" "$@"; }
export HOME="$session_dir/home" XDG_CONFIG_HOME="$session_dir/home/.config" XDG_CACHE_HOME="$session_dir/home/.cache"
export XDG_RUNTIME_DIR="$session_dir/run" XDG_DATA_HOME="$session_dir/home/.local/share"
as_user mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
as_user chmod 700 "$XDG_RUNTIME_DIR"

# The game as built, or a copy of it with its assets and keyword service
# where that user cannot reach the build tree.
game="$game_binary"
if ! as_user test -x "$game" || ! as_user test -r "$(dirname "$game")/assets"; then
    build="$(dirname "$game_binary")"
    mkdir -p "$session_dir/game/tools/keywords"
    cp "$game_binary" "$session_dir/game/"
    cp -r "$build/assets" "$session_dir/game/"
    cp "$build/tools/keywords/solochain-keywords" "$build/tools/keywords/keywords.db" \
        "$session_dir/game/tools/keywords/" 2>/dev/null || true
    chmod -R a+rX "$session_dir/game"
    game="$session_dir/game/$(basename "$game_binary")"
fi

# Runs a background command as the session's user and notes its id (a
# plain command, so that the id is the program's own).
spawn() {
    "${run_as[@]}" "$@" &
    session_pids+=("$!")
}

for tool in openbox wmctrl xdotool dbus-daemon import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

# Runs a command until it succeeds, for at most SECONDS: on a busy machine
# (two cores, a parallel suite) a server may take several seconds to answer.
wait_until() {  # seconds command...
    local seconds="$1"; shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        (( SECONDS < deadline )) || return 1
        sleep 0.05
    done
}
has_display_number() { [[ -s "$session_dir/display" ]]; }
window_manager_answers() { wmctrl -m >/dev/null 2>&1; }
sound_server_answers() { [[ -S "$XDG_RUNTIME_DIR/pulse/native" ]]; }

start_session() {
    if ! command -v Xvfb >/dev/null; then
        echo "window test skipped: no display server (Xvfb) can be started here" >&2
        exit 77
    fi
    # Xvfb picks a free display and writes its number to the descriptor.
    local displayfile="$session_dir/display"
    spawn Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$displayfile" >"$session_dir/xvfb.log" 2>&1
    if ! wait_until 20 has_display_number; then
        echo "window test skipped: Xvfb did not start: $(tail -3 "$session_dir/xvfb.log")" >&2
        exit 77
    fi
    export DISPLAY=":$(head -1 "$displayfile")"

    spawn openbox --sm-disable >"$session_dir/openbox.log" 2>&1
    wait_until 30 window_manager_answers ||
        fail "the window manager did not start within 30 s: $(tail -3 "$session_dir/openbox.log")"

    # A session bus, and a second one where SDL expects the system bus
    # (without both it uses no D-Bus, and so no input method). Nothing is
    # activated on them: only what is started here answers.
    cat >"$session_dir/bus.conf" <<'EOF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    local bus
    for bus in session system; do
        as_user dbus-daemon --config-file="$session_dir/bus.conf" --fork --print-address=1 --print-pid=1 \
            >"$session_dir/$bus.bus"
        session_pids+=("$(sed -n 2p "$session_dir/$bus.bus")")
    done
    export DBUS_SESSION_BUS_ADDRESS="$(head -1 "$session_dir/session.bus")"
    export DBUS_SYSTEM_BUS_ADDRESS="$(head -1 "$session_dir/system.bus")"

    # Sound into a null sink: closing a device there takes as long as on a
    # real server, which is what the exit test must see.
    if command -v pulseaudio >/dev/null; then
        spawn pulseaudio --daemonize=no --exit-idle-time=-1 -n --load=module-null-sink \
            --load=module-native-protocol-unix >"$session_dir/pulse.log" 2>&1
        wait_until 20 sound_server_answers || true
    fi

    if [[ "${1:-}" == "with-input-method" ]]; then start_input_method; fi
}

# ibus with mozc as its engine, converting from the first key on.
start_input_method() {
    for tool in ibus-daemon ibus; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"; done
    [[ -x /usr/lib/ibus-mozc/ibus-engine-mozc ]] || fail "ibus-mozc is missing (scripts/setup installs it)"
    as_user mkdir -p "$XDG_CONFIG_HOME/mozc"
    as_user tee "$XDG_CONFIG_HOME/mozc/ibus_config.textproto" >/dev/null <<'EOF'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
EOF
    spawn ibus-daemon --panel=disable --replace >"$session_dir/ibus.log" 2>&1
    local engine=""
    for _ in $(seq 300); do
        # Setting it may report failure while it takes; asking tells.
        as_user ibus engine mozc-jp >/dev/null 2>&1 || true
        engine="$(as_user ibus engine 2>/dev/null || true)"
        [[ "$engine" == "mozc-jp" ]] && break
        sleep 0.1
    done
    [[ "$engine" == "mozc-jp" ]] || fail "ibus did not take the mozc engine"
}

# Starts the game in a window; its events go to $session_dir/out. Like a
# program started from the desktop's menu it runs in a session of its own:
# the kernel shares a busy machine between sessions first, so the game's
# share does not depend on what else the test's session runs. (On its way
# out the process's memory is freed by its last thread to end, which may be
# a sound thread that SDL runs at the lowest priority: in a session shared
# with busy processes that alone can take seconds.)
start_game() {
    as_user mkdir -p "$session_dir/out" "$session_dir/data"
    spawn setsid "$game" --lang ja --data-dir "$session_dir/data" --out "$session_dir/out" "$@" \
        >"$session_dir/game.log" 2>&1
    game_pid="${session_pids[-1]}"
    game_window=""
    for _ in $(seq 600); do
        game_window="$(xdotool search --onlyvisible --name '^solochain$' 2>/dev/null | head -1 || true)"
        [[ -n "$game_window" ]] && break
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start: $(tail -5 "$session_dir/game.log")"
        sleep 0.05
    done
    [[ -n "$game_window" ]] || fail "the game's window did not appear"
}

# Waits until the event log has a line that matches the pattern (bytes, so
# that a range of UTF-8 lead bytes can stand for a script).
wait_for_event() {
    local pattern="$1" seconds="${2:-10}"
    for _ in $(seq $((seconds * 20))); do
        LC_ALL=C grep -q -- "$pattern" "$session_dir/out/events.jsonl" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "no event matching $pattern within ${seconds} s; the log ends with: $(tail -3 "$session_dir/out/events.jsonl" 2>/dev/null)"
}

# The size of the game window's inside, as "W H".
window_size() {
    xdotool getwindowgeometry "$game_window" | awk '/Geometry/ { split($2, s, "x"); print s[1], s[2] }'
}

# Clicks a point of the window, in its own pixels.
click_window() {
    xdotool mousemove --window "$game_window" "$1" "$2" click 1
}

# The colour of a pixel of the window as drawn, "R G B" (0..255).
window_pixel() {
    import -window "$game_window" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# Whether a colour "R G B" is about R G B.
near() {  # near "R G B" R G B
    local r g b
    read -r r g b <<<"$1"
    (( ${r:-999} - $2 < 24 && $2 - ${r:-999} < 24 && ${g:-999} - $3 < 24 && $3 - ${g:-999} < 24 &&
       ${b:-999} - $4 < 24 && $4 - ${b:-999} < 24 ))
}
# Waits until the window shows about R G B at x y: the game draws what
# changed when it gets to it, later on a busy machine.
wait_for_pixel() {  # x y R G B what
    local px=""
    for _ in $(seq 100); do
        px="$(window_pixel "$1" "$2")"
        near "$px" "$3" "$4" "$5" && return 0
        sleep 0.1
    done
    fail "$6 (at $1,$2: ${px:-nothing})"
}
