#!/bin/sh
# The script player's speed before and after: builds bench_headless_session
# and chromapad-script from BASE (default: the commit before expanded memory
# stopped copying the whole frame at every map) beside this tree's build,
# runs the two benchmarks in alternation, and prints the README's drawing
# session's virtual seconds per real second for each, min / median / max,
# with the ratio of the medians; then callgrind's instruction counts of the
# session played by each chromapad-script (repeatable, unlike the times).
# Usage: scripts/measure-headless.sh [BUILD] [BASE] [ROUNDS]
set -eu
cd "$(dirname "$0")/.."
BUILD=$(cd "${1:-build}" && pwd)
BASE=${2:-$(git log --format=%H -1 --grep='^Expanded memory maps only what changed')~1}
ROUNDS=${3:-5}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
BASE_ID=$(git rev-parse --short "$BASE")

cmake --build "$BUILD" --target bench_headless_session chromapad-script >/dev/null
# The baseline's tree with this tree's benchmark of the session.
mkdir -p "$WORK/base"
git archive "$BASE" | tar -x -C "$WORK/base"
cp bench/headless_session.cpp bench/bench_support.h "$WORK/base/bench/"
cmake -S "$WORK/base" -B "$WORK/base/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$WORK/base/build" -j"${JOBS:-4}" --target bench_headless_session chromapad-script >/dev/null

run() { # BENCH: the median of its repetitions, virtual seconds per second
  "$1" --benchmark_repetitions=3 --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys; r=[b for b in json.load(sys.stdin)["benchmarks"] if b.get("aggregate_name")=="median"]; print(r[0]["virtual_s_per_s"])'
}
: >"$WORK/results"
round=1
while [ "$round" -le "$ROUNDS" ]; do
  echo "base $(run "$WORK/base/build/bench_headless_session")" >>"$WORK/results"
  echo "this $(run "$BUILD/bench_headless_session")" >>"$WORK/results"
  round=$((round + 1))
done

# The session as a script, for callgrind.
sed -n "/^DRAWING=\$(cat <<'STEPS'/,/^STEPS\$/p" scripts/readme-pictures.sh | sed '1d;$d' >"$WORK/session"
printf 'key F\nkey Q\nkey Enter\nwait 50\nkey y\n' >>"$WORK/session"
instructions() { # SCRIPT-PLAYER
  (cd "$WORK" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" session 2>&1 >/dev/null) |
    sed -n 's/.*refs: *//p' | tr -d ,
}
IB=$(instructions "$WORK/base/build/chromapad-script")
IT=$(instructions "$BUILD/chromapad-script")

echo "The README's drawing session in the script player ($(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)), $ROUNDS rounds alternating:"
awk -v base="$BASE_ID" -v ib="$IB" -v it="$IT" '
  { v[$1, ++n[$1]] = $2 }
  END {
    for (w = 1; w <= 2; w++) {
      k = w == 1 ? "base" : "this"; m = n[k];
      for (a = 1; a <= m; a++) s[a] = v[k, a] + 0;
      for (a = 1; a <= m; a++) for (b = a + 1; b <= m; b++) if (s[b] < s[a]) { t = s[a]; s[a] = s[b]; s[b] = t }
      med[k] = m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2;
      printf "%-22s %8.0f %8.0f %8.0f virtual s per s (min median max)\n", (k == "base" ? "before (" base ")" : "this tree"), s[1], med[k], s[m];
    }
    printf "ratio of the medians   %.2fx\n", med["this"] / med["base"];
    if (ib > 0 && it > 0) printf "instructions, start-up and the session: %d before, %d now (%.2fx fewer)\n", ib, it, ib / it;
  }' "$WORK/results"
