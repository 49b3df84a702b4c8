#!/bin/sh
# Measures the SDL back end under Xvfb: the CPU Chromapad uses while it waits
# at its title screen, at the menu bar, in an open pull-down and in an entry
# line, and while the mouse moves about 95 times a second across its window at
# the menu bar (the CPU per presented frame is bench/sdl_present.cpp). With
# OTHER set to another program's command line, that program is measured in the
# same rounds, waiting and with the mouse moving across its own window.
#
# Every figure is the scheduler's own count summed over all of a process's
# threads (/proc/PID/task/*/schedstat), as a share of one core over the
# measured wall time. The rounds interleave the two programs; each figure is
# printed as min / median / max over the rounds.
#
# Usage: scripts/measure-sdl.sh [path/to/chromapad] [seconds] [rounds]
#        OTHER=mtpaint scripts/measure-sdl.sh build/chromapad 5 3
set -eu
BIN=$(realpath "${1:-build/chromapad}")
SECS=${2:-5}
ROUNDS=${3:-3}
command -v Xvfb >/dev/null || { echo "measure-sdl: Xvfb is not installed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "measure-sdl: xdotool is not installed" >&2; exit 1; }
D=90
while [ -e /tmp/.X11-unix/X$D ] || [ -e /tmp/.X$D-lock ]; do D=$((D + 1)); done
WORK=$(mktemp -d)
RESULTS=$WORK/results
: >"$RESULTS"
Xvfb :$D -screen 0 2400x1200x24 -nolisten tcp >/dev/null 2>&1 &
XPID=$!
APID=
OPID=
cleanup() {
  [ -n "$APID" ] && kill "$APID" 2>/dev/null || true
  [ -n "$OPID" ] && kill "$OPID" 2>/dev/null || true
  kill "$XPID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export DISPLAY=:$D
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
  [ -e /tmp/.X11-unix/X$D ] && break
  sleep 0.2
done

# CPU time of every thread of a process, in nanoseconds.
cputime() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
now() { date +%s.%N; }
# record LABEL CPU1 CPU2 T1 T2: one figure, percent of one core.
record() {
  echo "$2 $3 $4 $5" | awk -v what="$1" '{ printf "%s\t%.3f\n", what, 100 * ($2 - $1) / 1e9 / ($4 - $3) }' >>"$RESULTS"
}
# idle LABEL PID: the process left alone for SECS seconds.
idle() {
  c1=$(cputime "$2"); t1=$(now)
  sleep "$SECS"
  c2=$(cputime "$2"); t2=$(now)
  record "$1" "$c1" "$c2" "$t1" "$t2"
}
# moves LABEL PID WINDOW: about 95 moves a second for SECS seconds, every one
# inside the window (one xdotool run, so the moves are not slowed by
# starting a process for each).
moves() {
  eval "$(xdotool getwindowgeometry --shell "$3")"
  CMD=$(awk -v win="$3" -v w="$WIDTH" -v h="$HEIGHT" -v n="$(echo "$SECS" | awk '{ print int($1 * 95) }')" 'BEGIN {
    printf "xdotool";
    mw = w - 20; mh = h - 20;
    for (i = 0; i < n; i++) {
      x = 10 + (i * 7) % mw; y = 10 + (i * 3 + int(i / 126) * 37) % mh;
      printf " mousemove --window %s %d %d sleep 0.0105", win, x, y;
    }
    printf "\n" }')
  c1=$(cputime "$2"); t1=$(now)
  sh -c "$CMD"
  c2=$(cputime "$2"); t2=$(now)
  record "$1" "$c1" "$c2" "$t1" "$t2"
}
keys() { # WINDOW KEY...
  w=$1; shift
  xdotool windowfocus "$w" 2>/dev/null || true
  for k in "$@"; do xdotool key --window "$w" "$k"; sleep 0.3; done
}

start_chromapad() {
  (cd "$WORK" && exec "$BIN") >/dev/null 2>&1 &
  APID=$!
  WID=$(timeout 20 xdotool search --sync --pid "$APID" --name '^Chromapad$' | head -1)
  xdotool windowmove "$WID" 0 0
  sleep 1
}

# The other program, beside Chromapad's window; its splash and tip dialogs
# (every window of it but the largest) are closed with Escape.
start_other() {
  (cd "$WORK" && exec sh -c "exec $OTHER") >/dev/null 2>&1 &
  OPID=$!
  sleep 4
  OWID=
  best=0
  for w in $(xdotool search --onlyvisible --pid "$OPID" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    area=$((WIDTH * HEIGHT))
    if [ "$area" -gt "$best" ]; then best=$area; OWID=$w; fi
  done
  [ -n "$OWID" ] || { echo "measure-sdl: no window of '$OTHER' found" >&2; exit 1; }
  for w in $(xdotool search --onlyvisible --pid "$OPID" 2>/dev/null); do
    [ "$w" = "$OWID" ] && continue
    keys "$w" Escape
  done
  xdotool windowmove "$OWID" 1000 0
  sleep 2
}

[ -n "${OTHER:-}" ] && start_other
round=1
while [ "$round" -le "$ROUNDS" ]; do
  start_chromapad
  idle "chromapad, title screen" "$APID"
  keys "$WID" n
  sleep 1
  idle "chromapad, menu bar" "$APID"
  moves "chromapad, menu bar, the mouse moving" "$APID" "$WID"
  if [ -n "${OTHER:-}" ]; then
    idle "$OTHER, waiting" "$OPID"
    moves "$OTHER, the mouse moving" "$OPID" "$OWID"
  fi
  keys "$WID" D
  sleep 1
  idle "chromapad, Draw pull-down open" "$APID"
  # draw_C, Text: the entry line asking for the text.
  keys "$WID" Escape c t Return
  sleep 1
  idle "chromapad, entry line" "$APID"
  kill "$APID" 2>/dev/null || true
  wait "$APID" 2>/dev/null || true
  APID=
  round=$((round + 1))
done

echo "CPU in % of one core, $ROUNDS rounds of $SECS s, min / median / max ($(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg))"
awk -F '\t' '{ n[$1]++; v[$1, n[$1]] = $2; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
END {
  for (i = 1; i <= k; i++) {
    l = order[i]; m = n[l];
    for (a = 1; a <= m; a++) s[a] = v[l, a] + 0;
    for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
    med = m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2;
    printf "%-46s %7.3f %7.3f %7.3f\n", l, s[1], med, s[m];
  }
}' "$RESULTS"
