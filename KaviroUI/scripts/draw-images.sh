#!/bin/sh
# Draws the module's bundle images with ImageMagick (Debian's imagemagick-6.q16) at 1x and 2x.
# Run from anywhere; the PNGs land in Resources/KaviroUI_KaviroUI.bundle.
set -eu
IM=/usr/bin/convert-im6.q16
out="$(cd "$(dirname "$0")/.." && pwd)/Resources/KaviroUI_KaviroUI.bundle"
mkdir -p "$out"

for s in 1 2; do
  suffix=""; [ "$s" = 2 ] && suffix="@2x"
  k() { echo $(($1 * s)); }

  # The stars are drawn at 80 points (the shapes below are on a grid of 24): the emitter shows
  # them at 0.15 of that, give or take half, so a star is 6 to 18 points across.
  star=$(echo "$s * 80 / 24" | bc -l)

  # A four-pointed sparkle.
  $IM -size "$(k 80)x$(k 80)" xc:none -fill white \
    -draw "scale $star,$star polygon 12,0 14,10 24,12 14,14 12,24 10,14 0,12 10,10" \
    -strip "$out/star1$suffix.png"

  # A five-pointed star.
  $IM -size "$(k 80)x$(k 80)" xc:none -fill white \
    -draw "scale $star,$star polygon 12,1 14.9,8.6 23,9 16.7,14.1 18.8,22 12,17.5 5.2,22 7.3,14.1 1,9 9.1,8.6" \
    -strip "$out/star2$suffix.png"

  # The empty cover: a rounded frame with a picture glyph; only its shape (alpha) is used.
  $IM -size "$(k 222)x$(k 342)" xc:none -fill none -stroke black -strokewidth "$(k 6)" \
    -draw "scale $s,$s roundrectangle 6,6 216,336 14,14" \
    -stroke none -fill black \
    -draw "scale $s,$s polygon 61,211 96,161 121,191 141,171 161,211" \
    -draw "scale $s,$s circle 141,141 141,153" \
    -strip "$out/cover_placeholder_mask$suffix.png"

  # The labs header: a flask on a band, light and dark.
  for look in light dark; do
    if [ "$look" = light ]; then band="#F0EFF4"; ink="#1E1E1E"; else band="#1E1E1E"; ink="#F0EFF4"; fi
    $IM -size "$(k 320)x$(k 96)" xc:"$band" -fill "$ink" \
      -draw "scale $s,$s polygon 148,16 172,16 172,20 168,20 168,40 186,76 134,76 152,40 152,20 148,20" \
      -fill "$band" -draw "scale $s,$s polygon 143,62 177,62 182,72 138,72" \
      -fill "$ink" -draw "scale $s,$s rectangle 40,44 116,50" -draw "scale $s,$s rectangle 204,44 280,50" \
      -strip "$out/Labs-$look$suffix.png"
  done
done
