#!/bin/bash
# The script player's speed before and after: builds bench_headless_session
# and chromapad-script from BASE (default: the commit before expanded memory
# stopped copying the whole frame at every map, where this round's speed work
# began) in a temporary folder beside this tree's build, runs the two
# benchmarks in alternating rounds, and prints the README's drawing session's
# virtual seconds per second of processor time for each, min / median / max,
# with the ratio of the medians; then callgrind's instruction counts of the
# session played by each chromapad-script (repeatable, unlike the times).
# Both sides play this tree's session and benchmark source.
# Usage: scripts/measure-headless.sh [--doc] [BUILD] [BASE] [ROUNDS]
#   --doc  also puts the table into doc/performance.md, between its headless
#          markers, with the date and the machine's load
set -euo pipefail
cd "$(dirname "$0")/.."
DOC=""
if [ "${1:-}" = "--doc" ]; then DOC=doc/performance.md; shift; fi
BUILD=$(cd "${1:-build}" && pwd)
BASE=${2:-$(git log --format=%H -1 --grep='^Expanded memory maps only what changed')~1}
ROUNDS=${3:-5}
BASE_ID=$(git rev-parse --short "$BASE")
THIS_ID=$(git rev-parse --short HEAD)$(git diff --quiet HEAD -- src apps bench || echo "+changes")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "measure-headless: building this tree's benchmark and player in $BUILD" >&2
cmake --build "$BUILD" -j"${JOBS:-4}" --target bench_headless_session chromapad-script >/dev/null
echo "measure-headless: building $BASE_ID's in a temporary folder" >&2
mkdir -p "$WORK/base"
git archive "$BASE" | tar -x -C "$WORK/base"
# The same session on both sides: this tree's benchmark and its picture script.
cp bench/headless_session.cpp bench/bench_support.h "$WORK/base/bench/"
cp scripts/readme-pictures.sh "$WORK/base/scripts/"
cmake -S "$WORK/base" -B "$WORK/base/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$WORK/base/build" -j"${JOBS:-4}" --target bench_headless_session chromapad-script >/dev/null

run() { # BENCH: the median of its repetitions, virtual seconds per second
  "$1" --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null |
    python3 -c '
import json, sys
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("error_occurred"):
        sys.exit("measure-headless: " + b.get("error_message", "benchmark failed"))
    if b.get("aggregate_name") == "median":
        print(b["virtual_s_per_s"])'
}
: >"$WORK/results"
for round in $(seq 1 "$ROUNDS"); do
  echo "measure-headless: round $round of $ROUNDS" >&2
  echo "base $(run "$WORK/base/build/bench_headless_session")" >>"$WORK/results"
  echo "this $(run "$BUILD/bench_headless_session")" >>"$WORK/results"
done

# The session as a script, for callgrind: the drawing steps and the Quit the
# benchmark adds.
sed -n "/^DRAWING=\$(cat <<'STEPS'/,/^STEPS\$/p" scripts/readme-pictures.sh | sed '1d;$d' >"$WORK/session"
printf 'key F\nkey Q\nkey Enter\nwait 50\nkey y\n' >>"$WORK/session"
instructions() { # SCRIPT-PLAYER: instructions of start-up and the session, or nothing
  command -v valgrind >/dev/null || return 0
  (cd "$WORK" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" session 2>&1 >/dev/null) |
    sed -n 's/.*refs: *//p' | tr -d ,
}
IB=$(instructions "$WORK/base/build/chromapad-script")
IT=$(instructions "$BUILD/chromapad-script")

python3 - "$WORK/results" "$ROUNDS" "$BASE_ID" "$THIS_ID" "${IB:-0}" "${IT:-0}" >"$WORK/table" <<'PY'
import datetime, os, statistics, sys
results, rounds, base_id, this_id, ib, it = sys.argv[1:]
ib, it = int(ib), int(it)
runs = {"base": [], "this": []}
for line in open(results):
    side, value = line.split()
    runs[side].append(float(value))
med = {k: statistics.median(v) for k, v in runs.items()}
load = " ".join(open("/proc/loadavg").read().split()[:3])
lines = [f"The README's drawing session in the script player, measured by `scripts/measure-headless.sh` on "
         f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC (load average {load} on "
         f"{os.cpu_count()} cores), {rounds} rounds alternating, each the median of 3 repetitions "
         "(virtual seconds of the session per second of processor time):", "",
         "| | min | median | max |", "|---|---|---|---|"]
for side, name in (("base", f"before ({base_id})"), ("this", f"now ({this_id})")):
    v = sorted(runs[side])
    lines.append(f"| {name} | {v[0]:.0f} | {med[side]:.0f} | {v[-1]:.0f} |")
lines += ["", f"Ratio of the medians: {med['this'] / med['base']:.2f}x."]
if ib and it:
    lines.append(f"Instructions (callgrind) of start-up and the session in chromapad-script: {ib:,} before, "
                 f"{it:,} now ({ib / it:.2f}x fewer).")
print("\n".join(lines))
PY
cat "$WORK/table"
if [ -n "$DOC" ]; then python3 scripts/performance-doc.py put headless "$DOC" <"$WORK/table"; fi
