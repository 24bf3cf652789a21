#!/usr/bin/env bash
# Renders every image of the game from the SVG sources beside this script into
# assets/: System/, Title/, Main/, Result/ hold one SVG per PNG of the same
# name; sheet/ holds the frames of the shared sprite sheet, packed by pack.sh
# into assets/System/texture_system.{png,plist}.
# Needs rsvg-convert (librsvg2-bin), ImageMagick and the M PLUS 2 fonts
# (fonts-mplus) for the lettering.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
assets=$(cd "$here/../.." && pwd)/assets
for tool in rsvg-convert convert identify; do
  command -v "$tool" >/dev/null || { echo "render: $tool is missing" >&2; exit 1; }
done
fc-list : family | grep "M PLUS 2" >/dev/null || { echo "render: the M PLUS 2 fonts (fonts-mplus) are missing" >&2; exit 1; }

for folder in System Title Main Result; do
  mkdir -p "$assets/$folder"
  for svg in "$here/$folder"/*.svg; do
    name=$(basename "$svg" .svg)
    rsvg-convert --format png -o "$assets/$folder/$name.png" "$svg"
  done
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in indicator_background judge_right judge_wrong; do
  rsvg-convert --format png -o "$work/$name.png" "$here/sheet/$name.svg"
done
for i in 0 1 2 3 4 5 6 7; do
  sed "s/@ANGLE@/$((i * 45))/" "$here/sheet/indicator.svg.in" >"$work/indicator_$i.svg"
  rsvg-convert --format png -o "$work/indicator_$i.png" "$work/indicator_$i.svg"
done
"$here/pack.sh" "$assets/System" texture_system "$work"/*.png
echo "render: done"
