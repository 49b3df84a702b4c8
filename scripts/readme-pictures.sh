#!/bin/bash
# Makes the pictures of the README and doc/internals.md with the script player: each is a script that
# drives Chromapad as a person would, takes a `screenshot FILE 4:3` (640 x 480,
# the window's shape, an indexed PNG) and quits.
#   scripts/readme-pictures.sh [BUILD]      (default build/; writes doc/pictures/)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="$(cd "${1:-build}" && pwd)"
OUT="$PWD/doc/pictures"
mkdir -p "$OUT"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

QUIT=$'key F\nkey Q\nkey Enter\nwait 50\nkey y'

# A drawing made with several tools, each colour chosen in the picker (the
# space bar; colour c's cell is at column c / 8, row c % 8 of its palette).
DRAWING=$(cat <<'STEPS'
key x
wait 200
# a red rectangle
key D
key R
key Enter
wait 50
key Space
wait 100
click left 4 179
wait 100
move 16 28
press left
wait 5
move 150 124
wait 5
release left
wait 5
click right
wait 100
# flood-filled in yellow
key D
key F
key Enter
wait 50
key Space
wait 100
click left 12 191
wait 100
click left 60 60
wait 100
click right
wait 100
# a light cyan circle
key C
key C
key Enter
wait 50
key Space
wait 100
click left 12 173
wait 100
move 220 80
press left
wait 5
move 270 80
wait 5
release left
wait 5
click right
wait 100
# light green spray
key D
key S
key Enter
wait 50
key Space
wait 100
click left 12 167
wait 100
move 180 150
press left
wait 60
move 180 150
wait 60
move 186 157
wait 60
move 192 164
wait 60
move 198 171
wait 60
move 204 153
wait 60
move 210 160
wait 60
move 216 167
wait 60
move 222 174
wait 60
move 228 156
wait 60
move 234 163
wait 60
move 240 170
wait 60
move 246 152
wait 60
move 252 159
wait 60
move 258 166
wait 60
move 264 173
wait 60
move 270 155
wait 60
move 276 162
wait 60
move 282 169
wait 60
move 288 151
wait 60
move 294 158
release left
wait 5
click right
wait 100
# the circle flood-filled in light magenta
key D
key F
key Enter
wait 50
key Space
wait 100
click left 12 185
wait 100
click left 245 80
wait 100
click right
wait 100
# a thick light blue zigzag
key D
key L
key Enter
wait 50
key Space
wait 100
click left 12 161
wait 100
key Space
wait 100
click left 72 131
wait 100
move 160 136
press left
wait 5
move 200 118
wait 5
release left
wait 5
move 200 118
press left
wait 5
move 240 136
wait 5
release left
wait 5
move 240 136
press left
wait 5
move 280 118
wait 5
release left
wait 5
move 280 118
press left
wait 5
move 312 136
wait 5
release left
wait 5
key Space
wait 100
click left 12 197
wait 100
click right
wait 100
# text in white
key C
key T
key Enter
wait 100
type "Chromapad\n"
wait 100
move 40 150
wait 50
click left 40 150
wait 100
click right
wait 100
STEPS
)

# picture NAME STEPS: plays STEPS, the screenshot step among them writing
# shot.png, and keeps it as doc/pictures/NAME.png.
picture() {
  local dir="$work/$1"
  mkdir -p "$dir"
  printf '%s\n' "$2" > "$dir/script"
  local status=0
  (cd "$dir" && "$BUILD/chromapad-script" script) || status=$?
  if [ "$status" -ne 0 ] || [ ! -f "$dir/shot.png" ]; then
    echo "readme-pictures: $1: the player ended with $status" >&2
    exit 1
  fi
  cp "$dir/shot.png" "$OUT/$1.png"
  echo "$OUT/$1.png"
}

SHOT='screenshot shot.png 4:3'

picture title "$SHOT"$'\nkey x\nwait 200\n'"$QUIT"
picture drawing "$DRAWING"$'\n'"$SHOT"$'\n'"$QUIT"
picture pulldown "$DRAWING"$'\nkey D\nwait 100\n'"$SHOT"$'\nkey Esc\nwait 100\n'"$QUIT"
picture picker "$DRAWING"$'\nkey D\nkey F\nkey Enter\nwait 50\nkey Space\nwait 100\n'"$SHOT"$'\nkey Esc\nwait 100\nclick right\nwait 100\n'"$QUIT"
# scReen, zooM 4x: a click on the spot to magnify; the right button, then Esc, leave it.
picture zoom "$DRAWING"$'\nkey R\nkey M\nkey Enter\nwait 300\nmove 240 110\nwait 100\nclick left\nwait 300\n'"$SHOT"$'\nclick right\nwait 300\nkey Esc\nwait 300\n'"$QUIT"

# printed NAME STEPS: plays STEPS, which print, and keeps the first page that
# chromapad-preview makes of the capture as doc/pictures/NAME.png.
printed() {
  local dir="$work/$1"
  mkdir -p "$dir"
  printf '%s\n' "$2" > "$dir/script"
  local status=0
  (cd "$dir" && "$BUILD/chromapad-script" script && "$BUILD/chromapad-preview" lpt1.prn page >/dev/null) || status=$?
  if [ "$status" -ne 0 ] || [ ! -f "$dir/page-1.png" ]; then
    echo "readme-pictures: $1: the print ended with $status" >&2
    exit 1
  fi
  cp "$dir/page-1.png" "$OUT/$1.png"
  echo "$OUT/$1.png"
}

# The drawing on the LaserJet at 75 dpi (File, laser_Print, A) and on the
# 9-pin printer (File, simple_prinT, Dotmatrix).
printed printed-laserjet "$DRAWING"$'\nkey F\nkey P\nkey Enter\nwait 100\nkey A\nkey Enter\nwait 100\nkey y\nwait 1500\n'"$QUIT"
printed printed-dotmatrix "$DRAWING"$'\nkey F\nkey T\nkey Enter\nwait 100\nkey D\nkey Enter\nwait 2000\n'"$QUIT"
