#!/bin/sh
# Measures the SDL back end under Xvfb: the CPU Chromapad uses while it waits
# at its title screen, at the menu bar, in an open pull-down and in an entry
# line, and while the mouse moves about 95 times a second across its window at
# the menu bar (the CPU per presented frame is bench/sdl_present.cpp). With
# BASE set to another build of chromapad (an older commit, say), that build is
# measured in the same rounds, the two taking turns to go first. With OTHER set
# to another program's command line, that program is measured in the same
# rounds, waiting and with the mouse moving across its own window.
#
# Every CPU figure is the scheduler's own count summed over all of a process's
# threads (/proc/PID/task/*/schedstat), as a share of one core over the
# measured wall time; wakes are its context switches a second (every thread,
# voluntary and not). Each figure is printed as min / median / max over the
# rounds.
#
# Usage: scripts/measure-sdl.sh [--doc] [path/to/chromapad] [seconds] [rounds]
#        BASE=../old/build/chromapad scripts/measure-sdl.sh build/chromapad 4 3
#        OTHER=mtpaint scripts/measure-sdl.sh build/chromapad 5 3
#   --doc  also puts the table into doc/performance.md, between its
#          measure-sdl markers, with the date and the machine's load
set -eu
DOC=
if [ "${1:-}" = "--doc" ]; then DOC=$(realpath "$(dirname "$0")/../doc/performance.md"); shift; fi
BIN=$(realpath "${1:-build/chromapad}")
SECS=${2:-5}
ROUNDS=${3:-3}
BASEBIN=
[ -n "${BASE:-}" ] && BASEBIN=$(realpath "$BASE")
command -v Xvfb >/dev/null || { echo "measure-sdl: Xvfb is not installed" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "measure-sdl: xdotool is not installed" >&2; exit 1; }
[ -x "$BIN" ] || { echo "measure-sdl: $BIN is not built" >&2; exit 1; }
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

# CPU time of every thread of a process, in nanoseconds; its context switches.
cputime() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches:/ { s += $2 } END { printf "%d\n", s }'; }
now() { date +%s.%N; }
# record LABEL CPU1 CPU2 T1 T2 SW1 SW2: one figure, percent of one core, and wakes a second.
record() {
  echo "$2 $3 $4 $5 $6 $7" | awk -v what="$1" '{ t = $4 - $3; printf "%s\t%.3f\t%.1f\n", what, 100 * ($2 - $1) / 1e9 / t, ($6 - $5) / t }' >>"$RESULTS"
}
# idle LABEL PID: the process left alone for SECS seconds.
idle() {
  c1=$(cputime "$2"); s1=$(switches "$2"); t1=$(now)
  sleep "$SECS"
  c2=$(cputime "$2"); s2=$(switches "$2"); t2=$(now)
  record "$1" "$c1" "$c2" "$t1" "$t2" "$s1" "$s2"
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
  c1=$(cputime "$2"); s1=$(switches "$2"); t1=$(now)
  sh -c "$CMD"
  c2=$(cputime "$2"); s2=$(switches "$2"); t2=$(now)
  record "$1" "$c1" "$c2" "$t1" "$t2" "$s1" "$s2"
}
keys() { # WINDOW KEY...
  w=$1; shift
  xdotool windowfocus "$w" 2>/dev/null || true
  for k in "$@"; do xdotool key --window "$w" "$k"; sleep 0.3; done
}

# chromapad NAME BINARY: one round of the states, each figure labelled NAME.
chromapad() {
  (cd "$WORK" && exec "$2") >/dev/null 2>&1 &
  APID=$!
  WID=$(timeout 20 xdotool search --sync --pid "$APID" --name '^Chromapad$' | head -1)
  xdotool windowmove "$WID" 0 0
  sleep 1
  idle "$1, title screen" "$APID"
  keys "$WID" n
  sleep 1
  idle "$1, menu bar" "$APID"
  moves "$1, menu bar, the mouse moving" "$APID" "$WID"
  keys "$WID" D
  sleep 1
  idle "$1, Draw pull-down open" "$APID"
  # draw_C, Text: the entry line asking for the text.
  keys "$WID" Escape c t Return
  sleep 1
  idle "$1, entry line" "$APID"
  kill "$APID" 2>/dev/null || true
  wait "$APID" 2>/dev/null || true
  APID=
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
  if [ -z "$BASEBIN" ]; then
    chromapad chromapad "$BIN"
  elif [ $((round % 2)) -eq 1 ]; then
    chromapad chromapad "$BIN"
    chromapad "chromapad before" "$BASEBIN"
  else
    chromapad "chromapad before" "$BASEBIN"
    chromapad chromapad "$BIN"
  fi
  if [ -n "${OTHER:-}" ]; then
    idle "$OTHER, waiting" "$OPID"
    moves "$OTHER, the mouse moving" "$OPID" "$OWID"
  fi
  round=$((round + 1))
done

WHEN="$(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
HEAD="CPU in % of one core, $ROUNDS rounds of $SECS s, min / median / max ($WHEN)"
# summary FORMAT: text (the CPU figures for the terminal, one line a label:
# the label, then min, median and max, as scripts/performance-doc.py reads
# them) or markdown (with the wakes); the labels in the order first measured.
summary() {
  awk -F '\t' -v format="$1" '
  { n[$1]++; v[$1, n[$1]] = $2; w[$1, n[$1]] = $3; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
  function sorted(a, m, out,   i, j, t) {
    for (i = 1; i <= m; i++) out[i] = a[i] + 0;
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (out[j] < out[i]) { t = out[i]; out[i] = out[j]; out[j] = t }
  }
  function median(s, m) { return m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2 }
  END {
    if (format == "markdown") { print "| | CPU min | median | max | wakes a second, median |"; print "|---|---|---|---|---|" }
    for (i = 1; i <= k; i++) {
      l = order[i]; m = n[l];
      for (a = 1; a <= m; a++) { c[a] = v[l, a]; s[a] = w[l, a] }
      sorted(c, m, cs); sorted(s, m, ss);
      if (format == "markdown") printf "| %s | %.3f %% | %.3f %% | %.3f %% | %.1f |\n", l, cs[1], median(cs, m), cs[m], median(ss, m);
      else printf "%-46s %7.3f %7.3f %7.3f\n", l, cs[1], median(cs, m), cs[m];
    }
  }' "$RESULTS"
}
echo "$HEAD"
summary text
if [ -n "$DOC" ]; then
  TABLE=$WORK/table
  { echo "CPU in % of one core and wakes a second, $ROUNDS rounds of $SECS s ($WHEN):"; echo; summary markdown; } >"$TABLE"
  python3 "$(dirname "$0")/performance-doc.py" put measure-sdl "$DOC" <"$TABLE"
  echo "measure-sdl: the table is in $DOC"
fi
