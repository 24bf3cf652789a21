#!/usr/bin/env bash
# Rebuilds every sound effect in assets/SE/: compiles the synthesizer beside
# this script, writes the WAVs and encodes them with lame (mono, 96 kbit/s,
# no ID3 tag). The same sources and lame version give the same files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(cd "$here/../.." && pwd)/assets/SE
for tool in c++ lame; do
  command -v "$tool" >/dev/null || { echo "make: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -std=c++17 -O2 -Wall -Wextra -o "$work/solochain-sfx" "$here/sfx.cpp"
mkdir -p "$work/wav" "$out"
"$work/solochain-sfx" "$work/wav"
for wav in "$work/wav"/*.wav; do
  lame --quiet -m m -b 96 --noreplaygain "$wav" "$out/$(basename "$wav" .wav).mp3"
done
echo "make: $(ls "$out"/*.mp3 | wc -l) files in $out"
