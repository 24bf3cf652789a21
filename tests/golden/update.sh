#!/usr/bin/env bash
# Makes the reference runs anew from the current build, after a change that is
# meant to alter what the scripts see or hear. Look at the new pictures and
# the event diff before committing them.
# usage: tests/golden/update.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-${SOLOCHAIN_BUILD_DIR:-build}}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
bash tests/scripts/run_full_game.sh "$build/solochain" "$build/tools/keywords/solochain-keywords" \
    tests/scripts/full_game.script "$tmp/full_game"
bash tests/scripts/run_title_tour.sh "$build/solochain" tests/scripts/title_tour.script "$tmp/title_tour"
for run in full_game title_tour; do
    rm -rf "tests/golden/$run"
    mkdir -p "tests/golden/$run"
    # The data folder changes from run to run; the comparison writes it as <data>.
    sed "s|$tmp/$run/data|<data>|g" "$tmp/$run/run/events.jsonl" >"tests/golden/$run/events.jsonl"
    cp "$tmp/$run/run/"*.png "tests/golden/$run/"
done
git status --short tests/golden
