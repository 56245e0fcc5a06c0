#!/usr/bin/env bash
# Draws the toolbar's fallback pictures (16x16 PNG), used where the desktop has no icon theme.
# Needs ImageMagick; run from anywhere, writes next to this script.
set -euo pipefail
cd "$(dirname "$0")"

icon() { # icon NAME DRAW-ARGS...
  local name=$1; shift
  convert -size 16x16 xc:none -strokewidth 1 "$@" -define png:exclude-chunks=date,time \
    "$name.png"
}
blue='#1f5fbf'; green='#2e8b3a'; red='#c0392b'; grey='#505050'; paper='#ffffff'
folder='#e8b84a'

icon back -fill "$blue" -stroke none -draw 'polygon 1,8 8,2 8,5 15,5 15,11 8,11 8,14'
icon forward -fill "$blue" -stroke none -draw 'polygon 15,8 8,2 8,5 1,5 1,11 8,11 8,14'
icon up -fill "$folder" -stroke "$grey" -draw 'rectangle 1,6 14,14' \
  -fill "$blue" -stroke none -draw 'polygon 8,1 13,6 10,6 10,11 6,11 6,6 3,6'
icon cut -fill none -stroke "$grey" -strokewidth 1.5 -draw 'circle 4,12 4,14.5' \
  -draw 'circle 12,12 12,14.5' -draw 'line 5,10 11,1' -draw 'line 11,10 5,1'
icon copy -fill "$paper" -stroke "$grey" -draw 'rectangle 1,1 9,11' -draw 'rectangle 6,4 14,14'
icon paste -fill "$folder" -stroke "$grey" -draw 'rectangle 2,2 12,14' \
  -fill "$paper" -draw 'rectangle 7,6 14,15' -fill "$grey" -draw 'rectangle 5,1 9,3'
icon delete -fill none -stroke "$red" -strokewidth 2.5 -draw 'line 3,3 13,13' -draw 'line 13,3 3,13'
icon large-icons -fill "$blue" -stroke none -draw 'rectangle 1,1 6,6' -draw 'rectangle 9,1 14,6' \
  -draw 'rectangle 1,9 6,14' -draw 'rectangle 9,9 14,14'
icon small-icons -fill "$blue" -stroke none -draw 'rectangle 1,2 3,4' -draw 'rectangle 1,7 3,9' \
  -draw 'rectangle 1,12 3,14' -draw 'rectangle 9,2 11,4' -draw 'rectangle 9,7 11,9' \
  -fill "$grey" -draw 'rectangle 4,3 7,3' -draw 'rectangle 4,8 7,8' -draw 'rectangle 4,13 7,13' \
  -draw 'rectangle 12,3 15,3' -draw 'rectangle 12,8 15,8'
icon list -fill "$blue" -stroke none -draw 'rectangle 1,2 3,4' -draw 'rectangle 1,7 3,9' \
  -draw 'rectangle 1,12 3,14' -fill "$grey" -draw 'rectangle 5,3 14,3' -draw 'rectangle 5,8 14,8' \
  -draw 'rectangle 5,13 14,13'
icon details -fill "$grey" -stroke none -draw 'rectangle 1,1 14,3' -fill "$blue" \
  -draw 'rectangle 1,6 4,7' -draw 'rectangle 1,10 4,11' -draw 'rectangle 1,14 4,15' -fill "$grey" \
  -draw 'rectangle 6,6 14,7' -draw 'rectangle 6,10 14,11' -draw 'rectangle 6,14 14,15'
icon expand-folder -fill "$folder" -stroke "$grey" -draw 'rectangle 0,4 11,13' -fill "$green" \
  -stroke none -draw 'rectangle 9,7 15,9' -draw 'rectangle 11,5 13,11'
icon collapse-folder -fill "$folder" -stroke "$grey" -draw 'rectangle 0,4 11,13' -fill "$red" \
  -stroke none -draw 'rectangle 9,7 15,9'
icon file-filter -fill "$blue" -stroke none -draw 'polygon 1,2 15,2 10,8 10,14 6,12 6,8'
icon no-filter -fill "$grey" -stroke none -draw 'polygon 1,2 15,2 10,8 10,14 6,12 6,8' \
  -fill none -stroke "$red" -strokewidth 2 -draw 'line 2,14 14,2'
icon refresh -fill none -stroke "$green" -strokewidth 2 -draw 'arc 2,2 14,14 30,330' \
  -fill "$green" -stroke none -draw 'polygon 15,2 15,8 9,7'
icon preview -fill "$paper" -stroke "$grey" -draw 'rectangle 1,1 11,14' -fill "$blue" -stroke none \
  -draw 'circle 10,9 10,12' -fill none -stroke "$grey" -strokewidth 2 -draw 'line 12,11 15,14'
icon new-window -fill "$paper" -stroke "$grey" -draw 'rectangle 1,3 13,14' -fill "$blue" \
  -draw 'rectangle 1,3 13,5' -fill "$green" -stroke none -draw 'rectangle 11,0 15,2' \
  -draw 'rectangle 12,0 14,4'
icon tile-horizontal -fill "$paper" -stroke "$grey" -draw 'rectangle 1,1 14,7' \
  -draw 'rectangle 1,8 14,14' -fill "$blue" -draw 'rectangle 1,1 14,2' -draw 'rectangle 1,8 14,9'
icon tile-vertical -fill "$paper" -stroke "$grey" -draw 'rectangle 1,1 7,14' \
  -draw 'rectangle 8,1 14,14' -fill "$blue" -draw 'rectangle 1,1 7,3' -draw 'rectangle 8,1 14,3'
icon cascade -fill "$paper" -stroke "$grey" -draw 'rectangle 1,1 10,10' -draw 'rectangle 5,5 14,14' \
  -fill "$blue" -draw 'rectangle 1,1 10,3' -draw 'rectangle 5,5 14,7'
icon zip -fill "$folder" -stroke "$grey" -draw 'rectangle 1,3 14,14' -fill "$grey" -stroke none \
  -draw 'rectangle 7,3 8,4' -draw 'rectangle 7,6 8,7' -draw 'rectangle 7,9 8,10' \
  -fill "$green" -draw 'polygon 8,0 12,0 12,1 8,1'
icon unzip -fill "$folder" -stroke "$grey" -draw 'rectangle 1,6 14,14' -fill "$green" -stroke none \
  -draw 'polygon 8,0 12,4 10,4 10,8 6,8 6,4 4,4'
icon convert -fill "$paper" -stroke "$grey" -draw 'rectangle 1,1 14,14' -fill "$green" -stroke none \
  -draw 'polygon 2,13 6,7 9,11 11,9 13,13' -fill "$folder" -draw 'circle 11,4 11,6'
