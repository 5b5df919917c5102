#!/usr/bin/env bash
# make_icons.sh: draws the desktop icons of kestor from its logo (ui/images/logo.bmp) into
# packaging/icons/, one PNG per size on a square, transparent canvas. Needs ImageMagick.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

logo=ui/images/logo.bmp
out=packaging/icons
mkdir -p "$out"
read -r width height < <(identify -format '%w %h\n' "$logo")
side=$((width > height ? width : height))
last_x=$((width - 1))
last_y=$((height - 1))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The white around the figure becomes transparent (white inside it stays), the canvas becomes
# square, and the pixel art is enlarged without blurring before it is scaled down to each size.
convert "$logo" -alpha set -fill none \
  -draw "color 0,0 floodfill" -draw "color $last_x,0 floodfill" \
  -draw "color 0,$last_y floodfill" -draw "color $last_x,$last_y floodfill" \
  -background none -gravity center -extent "${side}x${side}" \
  -filter point -resize 800% "$work/master.png"
for size in 16 22 24 32 48 64 128 256; do
  convert "$work/master.png" -filter Lanczos -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "PNG32:$out/kestor-${size}.png"
done
echo "make_icons: wrote the icons to $out"
