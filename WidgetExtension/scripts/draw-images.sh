#!/bin/sh
# Draws the widget's own images with ImageMagick (Debian's imagemagick-6.q16) and the DejaVu
# fonts: the logo, the round logo, the cover placeholder and the two sample covers.
# Run from anywhere; the PNGs land in Resources/.
set -eu
IM=/usr/bin/convert-im6.q16
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
out="$(cd "$(dirname "$0")/.." && pwd)/Resources"
mkdir -p "$out"
orange="#F5821F"

# The logo: a white K on an orange rounded square.
$IM -size 64x64 xc:none -fill "$orange" -draw "roundrectangle 0,0 63,63 14,14" \
  -font "$FONT" -pointsize 44 -fill white -gravity center -annotate +0+1 "K" \
  -depth 8 -strip "$out/logo.png"

# The round logo, for the circular accessory: the same K on an orange disc.
$IM -size 128x128 xc:none -fill "$orange" -draw "circle 64,64 64,1" \
  -font "$FONT" -pointsize 84 -fill white -gravity center -annotate +0+2 "K" \
  -depth 8 -strip "$out/logo-round.png"

# The cover placeholder: a dark slate gradient with a faint square in the middle.
$IM -size 200x300 gradient:"#5B6270"-"#2B2F37" \
  -fill "rgba(255,255,255,0.25)" -draw "roundrectangle 70,120 130,180 8,8" \
  -depth 8 -strip "$out/cover_placeholder.png"

# The sample covers: "Orla and the Brass Kite", chapters one and two.
cover() { # name, top colour, bottom colour, shape drawing, shape colour, subtitle
  $IM -size 400x600 gradient:"$2"-"$3" \
    -fill "$5" -draw "$4" \
    -font "$FONT" -fill white -gravity north -pointsize 44 -annotate +0+40 "ORLA" \
    -gravity south -pointsize 22 -annotate +0+36 "$6" \
    -depth 8 -strip "$out/$1.png"
}
cover orla1 "#F6B845" "#D0452A" "circle 200,290 200,190" "#1E2A44" "Chapter One"
cover orla2 "#4DB3D8" "#1E2A44" "polygon 200,190 300,370 100,370" "#F6B845" "Chapter Two"
