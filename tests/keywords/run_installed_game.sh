#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays a script there that needs
# the keyword service, which nobody starts: the installed game must start the
# installed service on its built-in endpoint and stop it when it quits.
# usage: run_installed_game.sh BUILD_DIR OUT_DIR SCRIPT
# Exit 77 (skipped) when 127.0.0.1 of a private network is out of reach and
# the built-in port is taken on this machine.
set -euo pipefail
build="$1"
out="$2"
script="$3"
name="installed game"
source "$(dirname "$0")/../scripts/checks.sh"

rm -rf "$out"
mkdir -p "$out"
prefix="$out/prefix"
cmake --install "$build" --prefix "$prefix" >"$out/install.log" || fail "cmake --install failed (see $out/install.log)"

# The installed service finds its installed data by itself.
help="$("$prefix/bin/solochain-keywords" --help)"
grep -qF "$(cd "$prefix/share/solochain" && pwd -P)/keywords.db" <<<"$help" ||
    fail "the installed service does not name the installed data: $help"

port="$(sed -n 's/.*kKeywordEndpoint = "http:\/\/127\.0\.0\.1:\([0-9]*\)\/".*/\1/p' "$build/generated/BuildSettings.h")"
[[ -n "$port" ]] || fail "the built-in endpoint is not a loopback address"

play() {
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$prefix/bin/solochain" --headless --script "$script" \
        --out "$out/run" --data-dir "$out/data" --lang ja --seed 1 --verbose 2>"$out/game.err" ||
        fail "the script failed (exit $?): $(cat "$out/game.err")"
    # The game has stopped the service it started: nothing listens any more.
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "the service outlived the game"; fi
}

# In a network namespace of its own the built-in port is surely free.
if [[ "${1:-}" != --inside ]] && unshare --net true 2>/dev/null; then
    export -f play fail
    export prefix script out port name
    unshare --net bash -c 'ip link set lo up && play' || exit 1
elif (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "$name: skipped: 127.0.0.1:$port is taken and no private network can be made" >&2
    exit 77
else
    play
fi

grep -q '"type":"http","phase":"response".*"ok":true,"status":200' "$out/run/events.jsonl" ||
    fail "no answered lookup in the event log: $(grep '"type":"http"' "$out/run/events.jsonl"; tail -5 "$out/game.err")"
echo "$name: 1 passed, 0 failed"
