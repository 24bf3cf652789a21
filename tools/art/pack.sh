#!/usr/bin/env bash
# Packs PNG frames into one sprite sheet and writes its plist beside it.
#   pack.sh OUT_DIR SHEET_NAME FRAME.png...
# writes OUT_DIR/SHEET_NAME.png and OUT_DIR/SHEET_NAME.plist. Frames keep their
# file names as frame names. Shelf packing: tallest first, rows up to MAX_WIDTH
# wide, PAD transparent pixels between frames so that filtering never bleeds
# one frame into the next. Needs ImageMagick (identify, convert).
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 OUT_DIR SHEET_NAME FRAME.png..." >&2; exit 2; }
out_dir=$1; sheet=$2; shift 2
MAX_WIDTH=${MAX_WIDTH:-1024}
PAD=2

# "height width path" per frame, tallest first; ties by name keep the order stable.
mapfile -t frames < <(for f in "$@"; do identify -format "%h %w $f\n" "$f"; done | sort -k1,1nr -k3,3)

x=$PAD; y=$PAD; row_h=0; sheet_w=0
declare -a names=() rects=() composite=()
for line in "${frames[@]}"; do
  read -r h w path <<<"$line"
  if [ $((x + w + PAD)) -gt "$MAX_WIDTH" ] && [ "$x" -gt "$PAD" ]; then
    x=$PAD; y=$((y + row_h + PAD)); row_h=0
  fi
  names+=("$(basename "$path")"); rects+=("$x $y $w $h")
  composite+=("$path" -geometry "+$x+$y" -composite)
  x=$((x + w + PAD))
  [ "$h" -gt "$row_h" ] && row_h=$h
  [ "$x" -gt "$sheet_w" ] && sheet_w=$x
done
sheet_h=$((y + row_h + PAD))

mkdir -p "$out_dir"
# No date or time chunks: the same frames give the same bytes.
convert -size "${sheet_w}x${sheet_h}" xc:none "${composite[@]}" \
  -strip -define png:exclude-chunks=date,time "PNG32:$out_dir/$sheet.png"

{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">'
  echo '<plist version="1.0">'
  echo '<dict>'
  echo '  <key>frames</key>'
  echo '  <dict>'
  for i in "${!names[@]}"; do
    read -r fx fy fw fh <<<"${rects[$i]}"
    echo "    <key>${names[$i]}</key>"
    echo '    <dict>'
    echo "      <key>frame</key><string>{{$fx,$fy},{$fw,$fh}}</string>"
    echo '      <key>offset</key><string>{0,0}</string>'
    echo '      <key>rotated</key><false/>'
    echo "      <key>sourceColorRect</key><string>{{0,0},{$fw,$fh}}</string>"
    echo "      <key>sourceSize</key><string>{$fw,$fh}</string>"
    echo '    </dict>'
  done
  echo '  </dict>'
  echo '  <key>metadata</key>'
  echo '  <dict>'
  echo '    <key>format</key><integer>2</integer>'
  echo "    <key>textureFileName</key><string>$sheet.png</string>"
  echo "    <key>size</key><string>{$sheet_w,$sheet_h}</string>"
  echo '  </dict>'
  echo '</dict>'
  echo '</plist>'
} >"$out_dir/$sheet.plist"
echo "pack: $out_dir/$sheet.png ${sheet_w}x${sheet_h}, ${#names[@]} frames"
