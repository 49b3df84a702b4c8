#!/bin/sh
# Measures the SDL back end under Xvfb: CPU used while Chromapad waits at its
# title screen (the CPU per presented frame is bench/sdl_present.cpp).
# Usage: scripts/measure-sdl.sh [path/to/chromapad] [seconds]
set -eu
BIN=$(realpath "${1:-build/chromapad}")
SECS=${2:-10}
command -v Xvfb >/dev/null || { echo "measure-sdl: Xvfb is not installed" >&2; exit 1; }
D=90
while [ -e /tmp/.X11-unix/X$D ] || [ -e /tmp/.X$D-lock ]; do D=$((D + 1)); done
WORK=$(mktemp -d)
Xvfb :$D -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
cleanup() { kill "$APID" 2>/dev/null || true; kill "$XPID" 2>/dev/null || true; rm -rf "$WORK"; }
APID=
trap cleanup EXIT
export DISPLAY=:$D
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -e /tmp/.X11-unix/X$D ] && break; sleep 0.2; done
(cd "$WORK" && exec "$BIN") >/dev/null 2>&1 &
APID=$!
WID=$(timeout 20 xdotool search --sync --name '^Chromapad$' | head -1)
sleep 1
hz=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' /proc/$APID/stat; }
t1=$(cpu); s1=$(date +%s.%N)
sleep "$SECS"
t2=$(cpu); s2=$(date +%s.%N)
echo "$t1 $t2 $s1 $s2 $hz" | awk '{ printf "idle at the title screen: %.2f %% of one core over %.1f s\n", 100 * ($2 - $1) / $5 / ($4 - $3), $4 - $3 }'
# The same at the menu bar, where the program polls the mouse without pause.
DISPLAY=:$D xdotool key n
sleep 1
t1=$(cpu); s1=$(date +%s.%N)
sleep "$SECS"
t2=$(cpu); s2=$(date +%s.%N)
echo "$t1 $t2 $s1 $s2 $hz" | awk '{ printf "idle at the menu bar: %.2f %% of one core over %.1f s\n", 100 * ($2 - $1) / $5 / ($4 - $3), $4 - $3 }'
