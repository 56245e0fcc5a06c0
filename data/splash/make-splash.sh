#!/usr/bin/env bash
# Draws the splash picture (409x200 on white; the white parts become transparent on screen).
# A stored picture spares start-up the cost of loading fonts just to draw two lines of text.
# Needs ImageMagick and the DejaVu fonts; run from anywhere, writes next to this script.
set -euo pipefail
cd "$(dirname "$0")"
fonts=/usr/share/fonts/truetype/dejavu
convert -size 409x200 xc:white +antialias \
  -fill '#000080' -draw 'roundrectangle 4,20 404,179 40,40' \
  -fill '#008080' -draw 'ellipse 84,100 60,60 0,360' \
  -fill white -stroke '#000080' -draw 'ellipse 84,100 30,30 0,360' -stroke none \
  -antialias -fill white -font "$fonts/DejaVuSans-Bold.ttf" -pointsize 44 -annotate +150+96 'Tarnwick' \
  -font "$fonts/DejaVuSans.ttf" -pointsize 16 -annotate +152+131 'Version 1.12' \
  -define png:exclude-chunks=date,time -depth 8 -type TrueColor splash.png
