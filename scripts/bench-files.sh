#!/bin/bash
# Saving among many files, measured and written into doc/performance.md:
# build/bench_dos_files (a save beside 350 and 3,500 files against a save in
# an empty folder, in the same repetition), and the file selector's listing
# and a load against the same benchmarks built from an earlier commit
# (today's figures before the change), the two run in turns.
#
#   bash scripts/bench-files.sh [BASE_BUILD_DIR]
#
# BASE_BUILD_DIR holds bench_file_selector built from the earlier commit
# (default: none; the comparison with it is then left out).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
base="${1:-}"
rounds=5
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cmake --build "$build" -j6 --target bench_dos_files bench_file_selector >/dev/null
for r in $(seq 1 $rounds); do
    "$build/bench_dos_files" --benchmark_format=json --benchmark_min_time=0.2 >"$out/dos-$r.json" 2>/dev/null
    "$build/bench_file_selector" --benchmark_filter='ListAndSort350|LoadFromChoice' --benchmark_format=json \
        >"$out/new-$r.json" 2>/dev/null
    if [ -n "$base" ]; then
        "$base/bench_file_selector" --benchmark_filter='ListAndSort350|LoadFromChoice' --benchmark_format=json \
            >"$out/old-$r.json" 2>/dev/null
    fi
done

base_commit=""
[ -n "$base" ] && base_commit=$(git -C "$base/.." rev-parse --short HEAD 2>/dev/null || echo unknown)
python3 - "$out" "$rounds" "${base:+yes}" "$base_commit" "$(git rev-parse --short HEAD)" <<'PY' >"$out/table.md"
import json, sys, statistics, os, datetime
out, rounds, have_base = sys.argv[1], int(sys.argv[2]), sys.argv[3] == "yes"
base_commit, head_commit = sys.argv[4], sys.argv[5]
def load(prefix):
    runs = {}
    for r in range(1, rounds + 1):
        for b in json.load(open(os.path.join(out, f"{prefix}-{r}.json")))["benchmarks"]:
            runs.setdefault(b["name"], []).append(b)
    return runs
def span(values, fmt):
    values = sorted(values)
    return f"{fmt(values[0])}-{fmt(values[-1])} (median {fmt(statistics.median(values))})"
us = lambda v: f"{v:.0f} us" if v >= 10 else f"{v:.1f} us"
ratio = lambda v: f"{v:.2f}x"
dos = load("dos")
load1 = open("/proc/loadavg").read().split()[0]
print(f"Measured by `scripts/bench-files.sh` on {datetime.date.today()} (load average {load1}), {rounds} rounds;")
print("each ratio is taken within one repetition, against the baseline beside it.\n")
print("| | empty folder | crowded folder | ratio (goal at most 1.2x) |")
print("|---|---|---|---|")
for n in ("350", "3500"):
    runs = dos[f"BM_SaveBesideFiles/{n}/real_time"]
    print(f"| `PcxSaveFile` of a full screen, {int(n):,} other files | {span([b['empty_us'] for b in runs], us)} | "
          f"{span([b['crowded_us'] for b in runs], us)} | {span([b['ratio'] for b in runs], ratio)} |")
for n in ("350", "3500"):
    runs = dos[f"BM_LoadBesideFiles/{n}/real_time"]
    print(f"| `PcxDisplayFile`, {int(n):,} other files, against the empty folder | | | {span([b['ratio'] for b in runs], ratio)} |")
runs = dos["BM_List350/real_time"]
print(f"| the file list's search of 350 names, against the host's readdir of them | | "
      f"{span([b['real_time'] for b in runs], us)} | {span([b['ratio'] for b in runs], ratio)} |")
if have_base:
    new, old = load("new"), load("old")
    print(f"\nAgainst the same benchmarks built from commit {base_commit} (before the change; later work of others"
          f" on the codec is in the \"now\" column too), run in turns with {head_commit}:\n")
    print("| `bench_file_selector` | before | now | now / before |")
    print("|---|---|---|---|")
    for name, label in (("BM_ListAndSort350", "listing and sorting 350 pictures"),
                        ("BM_LoadFromChoiceToScreen", "a load from the selector's choice to the screen")):
        o = [b["real_time"] for b in old[name]]
        n = [b["real_time"] for b in new[name]]
        unit = old[name][0]["time_unit"]
        f = lambda v: f"{v:.2f} {unit}" if v < 10 else f"{v:.0f} {unit}"
        print(f"| {label} | {span(o, f)} | {span(n, f)} | {span([a / b for a, b in zip(n, o)], ratio)} |")
PY

# The table goes between its markers in doc/performance.md.
python3 scripts/performance-doc.py put bench-files doc/performance.md <"$out/table.md"
cat "$out/table.md"
