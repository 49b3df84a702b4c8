#!/bin/sh
# Measures the SDL back end under Xvfb: CPU used while Chromapad waits at its
# title screen and at the menu bar, and while the mouse moves about 95 times a
# second across the window at the menu bar (the CPU per presented frame is
# bench/sdl_present.cpp). With OTHER set to another program's command line,
# the moving mouse is measured over its window too, in the same run.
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
# CPU time in nanoseconds (the scheduler's own count, finer than clock ticks).
hz=1000000000
cputime() { awk '{print $1}' /proc/$1/schedstat; }
cpu() { cputime "$APID"; }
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
# The mouse moving across the window at the menu bar, about 95 moves a second
# (one xdotool run, so the moves are not slowed by starting a process each).
moves() { # window seconds
  awk -v w="$1" -v n="$(echo "$2" | awk '{print int($1 * 95)}')" 'BEGIN {
    printf "xdotool";
    for (i = 0; i < n; i++) {
      x = 40 + (i * 7) % 880; y = 60 + int(i / 126) % 2 * 300 + (i * 3) % 300;
      printf " mousemove --window %s %d %d sleep 0.0105", w, x, y;
    }
    printf "\n" }'
}
measure_moves() { # label pid window
  CMD=$(moves "$3" "$SECS")
  t1=$(cputime "$2"); s1=$(date +%s.%N)
  sh -c "$CMD"
  t2=$(cputime "$2"); s2=$(date +%s.%N)
  echo "$t1 $t2 $s1 $s2 $hz" | awk -v what="$1" '{ printf "%s, the mouse moving: %.2f %% of one core over %.1f s\n", what, 100 * ($2 - $1) / $5 / ($4 - $3), $4 - $3 }'
}
measure_moves "chromapad at the menu bar" "$APID" "$WID"
if [ -n "${OTHER:-}" ]; then
  (cd "$WORK" && exec sh -c "$OTHER") >/dev/null 2>&1 &
  OPID=$!
  sleep 3
  OWID=$(xdotool search --pid "$OPID" --onlyvisible 2>/dev/null | tail -1)
  [ -n "$OWID" ] || OWID=$(xdotool search --onlyvisible --name . 2>/dev/null | grep -v "^$WID$" | tail -1)
  # The other program's own process (sh -c may have exec'd it).
  P=$(xdotool getwindowpid "$OWID" 2>/dev/null || echo "$OPID")
  measure_moves "$OTHER" "$P" "$OWID"
  kill "$OPID" "$P" 2>/dev/null || true
fi
