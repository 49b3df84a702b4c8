#!/bin/bash
# doc/performance.md's figures, made again from one run: every benchmark
# program of bench/ once a round for several rounds (scripts/performance-doc.py
# turns their JSON into the tables), then each section that has a script of its
# own (the codec, saving among many files, the window under Xvfb, the script
# player against an earlier build, the web page) through that script. Each
# table goes between its markers; the prose around them stays as written. A
# section whose tools are missing or whose script fails says "Not measured in
# this run" and why. The run's date, commit, processor, cores and load average
# (before and after) head the document.
#
# Not for CI or ctest: the figures need a machine left to itself for minutes.
#
# Usage: scripts/performance-doc.sh [--quick] [--only SECTION,...] [BUILD_DIR]
#   --quick  3 rounds of shorter runs instead of 5 (figures wander more)
#   --only   just these sections: benchmarks (every table of bench/ without a
#            script of its own), codec, files, window, headless, web
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=5
MIN_TIME=0.5
WINDOW_SECONDS=5
QUICK=""
MAKE_FORM="make performance-doc"
ONLY="benchmarks,codec,files,window,headless,web"
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) ROUNDS=3; MIN_TIME=0.1; WINDOW_SECONDS=3; QUICK=" --quick"; MAKE_FORM="make performance-doc QUICK=1"; shift ;;
    --only) ONLY="$2"; shift 2 ;;
    -*) echo "performance-doc: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
for s in ${ONLY//,/ }; do
  case "$s" in
    benchmarks | codec | files | window | headless | web) ;;
    *) echo "performance-doc: no section '$s' (benchmarks, codec, files, window, headless, web)" >&2; exit 2 ;;
  esac
done
BUILD="${1:-build}"
JOBS="${JOBS:-$(nproc)}"
DOC=doc/performance.md
PY="python3 scripts/performance-doc.py"
WORK=$(mktemp -d)
XPID=""
cleanup() {
  if [ -n "$XPID" ]; then kill "$XPID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

wanted() { case ",$ONLY," in *,"$1",*) return 0 ;; *) return 1 ;; esac; }
say() { echo "performance-doc: $*" >&2; }
# A failed step's output ends on stderr, and its last line (not make's own
# summary) goes into the section's "not measured" line.
reason() {
  tail -n 20 "$1" | sed 's/^/    /' >&2
  grep -v -E '^make(\[[0-9]+\])?: \*\*\*|^[[:space:]]*$' "$1" | tail -n 1 | tr -d '`' | cut -c1-200
}

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
STARTED=$(date -u '+%Y-%m-%d %H:%M')

say "building $BUILD"
cmake --build "$BUILD" -j"$JOBS" >"$WORK/build.log" 2>&1 || { cat "$WORK/build.log" >&2; exit 1; }

# A display of our own for the window's benchmark, when Xvfb is there.
DISPLAY_OK=""
if command -v Xvfb >/dev/null; then
  for d in 61 62 63 64 65 66 67 68 69; do
    [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] && continue
    Xvfb :$d -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
    XPID=$!
    for _ in $(seq 1 25); do [ -e /tmp/.X11-unix/X$d ] && break; sleep 0.2; done
    if [ -e /tmp/.X11-unix/X$d ]; then DISPLAY_OK=:$d; fi
    break
  done
fi

if wanted benchmarks; then
  PROGRAMS="edit_bench tools_bench graph_primitives machine_headless show_bench print_bench file_selector headless_session"
  [ -n "$DISPLAY_OK" ] && PROGRAMS="$PROGRAMS sdl_present"
  for round in $(seq 1 "$ROUNDS"); do
    say "benchmarks, round $round of $ROUNDS"
    for p in $PROGRAMS; do
      DISPLAY=$DISPLAY_OK "$BUILD/bench_$p" --benchmark_format=json --benchmark_min_time="$MIN_TIME" \
        >"$WORK/$p-$round.json" 2>"$WORK/$p.err" || true
    done
  done
  $PY tables "$WORK" "$ROUNDS" "$DOC"
  [ -n "$DISPLAY_OK" ] || $PY skip window-frames "$DOC" "Xvfb is not installed"
fi

# The sections with scripts of their own, one hook each.
section_codec() {
  bash scripts/bench-pcx.sh --doc "$BUILD" "$ROUNDS" >"$WORK/codec.out" 2>&1 ||
    $PY skip bench-pcx "$DOC" "scripts/bench-pcx.sh failed: $(reason "$WORK/codec.out")"
}
section_files() {
  bash scripts/bench-files.sh >"$WORK/files.out" 2>&1 ||
    $PY skip bench-files "$DOC" "scripts/bench-files.sh failed: $(reason "$WORK/files.out")"
}
# BASE (another build's chromapad) and OTHER (another program) reach it from the environment.
section_window() {
  if [ -z "$DISPLAY_OK" ] || ! command -v xdotool >/dev/null; then
    $PY skip measure-sdl "$DOC" "Xvfb and xdotool are needed"
  elif ! sh scripts/measure-sdl.sh --doc "$BUILD/chromapad" "$WINDOW_SECONDS" "$ROUNDS" >"$WORK/window.out" 2>&1; then
    $PY skip measure-sdl "$DOC" "scripts/measure-sdl.sh failed: $(reason "$WORK/window.out")"
  fi
}
section_headless() {
  bash scripts/measure-headless.sh --doc "$BUILD" "" "$ROUNDS" >"$WORK/headless.out" 2>&1 ||
    $PY skip headless "$DOC" "scripts/measure-headless.sh failed: $(reason "$WORK/headless.out")"
}
section_web() {
  local tool
  for tool in emcmake node chromium Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
      $PY skip web "$DOC" "$tool is not installed ([web-performance.md](web-performance.md) is from an earlier run)"
      return
    fi
  done
  if make --no-print-directory web-figures BUILD="$BUILD" JOBS="$JOBS" >"$WORK/web.out" 2>&1; then
    echo "Measured in this run: [web-performance.md](web-performance.md)." | $PY put web "$DOC"
  else
    $PY skip web "$DOC" "make web-figures failed: $(reason "$WORK/web.out")
([web-performance.md](web-performance.md) is from an earlier run)"
  fi
}

for s in codec files window headless web; do
  if wanted "$s"; then
    say "$s"
    "section_$s"
  fi
done

COMMIT=$(git rev-parse --short HEAD)
[ -z "$(git status --porcelain -- src apps bench cmake CMakeLists.txt)" ] || COMMIT="$COMMIT with changes not committed"
CPU=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
{
  echo "Made by \`scripts/performance-doc.sh$QUICK\` (\`$MAKE_FORM\`) from commit $COMMIT,"
  echo "$STARTED to $(date -u '+%H:%M') UTC, on ${CPU:-an unknown processor} with $(nproc) cores (shared with other"
  echo "work); load average over 1, 5 and 15 minutes $LOAD_BEFORE before and $(cut -d' ' -f1-3 /proc/loadavg) after."
  echo "The benchmark programs ran $ROUNDS rounds, each program once a round: each figure is the median of the"
  echo "rounds with the lowest and the highest in brackets, and each ratio is taken within one round against the"
  echo "baseline the same program measured beside it. A goal is met or not by the median."
  [ "$ONLY" = "benchmarks,codec,files,window,headless,web" ] ||
    echo "Only these sections were measured in this run: $ONLY; the others are from an earlier run."
} | $PY put run "$DOC" --wrap
say "done: $DOC"
