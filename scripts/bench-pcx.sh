#!/bin/bash
# The PCX codec's figures, measured and printed as a table: decoding and
# encoding a full screen of three pictures (photo-like, flat, worst case) by
# bench_pcx_codec, each iteration timing the codec, a memcpy of the 64000
# bytes and a plain byte loop side by side, and by Pillow (python3-pil) on the
# same files, from memory to memory. Both are timed in the thread's own
# processor time; rounds of the two alternate, so both see the same load; the
# figures are medians over the rounds.
# Usage: scripts/bench-pcx.sh [--doc] [BUILD_DIR] [ROUNDS]
#   --doc  also puts the table into doc/performance.md, between its
#          bench-pcx markers, with the date and the machine's load
set -euo pipefail
cd "$(dirname "$0")/.."
DOC=""
if [ "${1:-}" = "--doc" ]; then DOC=doc/performance.md; shift; fi
BUILD="${1:-build}"
ROUNDS="${2:-5}"
BENCH="$BUILD/bench_pcx_codec"
[ -x "$BENCH" ] || { echo "bench-pcx: $BENCH not built (cmake --build $BUILD --target bench_pcx_codec)" >&2; exit 1; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

for round in $(seq 1 "$ROUNDS"); do
  CHROMAPAD_PCX_PICTURES="$WORK" "$BENCH" --benchmark_filter='BM_(De|En)code/' --benchmark_min_time=0.2 \
    --benchmark_format=json >"$WORK/codec-$round.json" 2>/dev/null
  /usr/bin/python3 - "$WORK" "$round" <<'PY'
import io, json, sys, time, timeit
from PIL import Image
work, rnd = sys.argv[1], sys.argv[2]
out = {}
for name, path in (("photo", "PHOTO.PCX"), ("flat", "FLAT.PCX"), ("worst", "WORST.PCX")):
    data = open(f"{work}/{path}", "rb").read()
    def decode():
        with Image.open(io.BytesIO(data)) as im:
            im.load()
            return im
    im = decode()
    assert im.size == (320, 200) and im.mode == "P", (name, im.size, im.mode)
    def encode():
        im.save(io.BytesIO(), "PCX")
    for op, fn in (("decode", decode), ("encode", encode)):
        fn()
        n = 200
        out[f"{op} {name}"] = min(timeit.repeat(fn, number=n, repeat=3, timer=time.thread_time)) / n * 1e6
json.dump(out, open(f"{work}/pillow-{rnd}.json", "w"))
PY
done

/usr/bin/python3 - "$WORK" "$ROUNDS" >"$WORK/table" <<'PY'
import datetime, json, os, statistics, sys
work, rounds = sys.argv[1], int(sys.argv[2])
names = {"0": "photo", "1": "flat", "2": "worst"}
rows = {}
for r in range(1, rounds + 1):
    for b in json.load(open(f"{work}/codec-{r}.json"))["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit(f"bench-pcx: {b['name']}: {b.get('error_message')}")
        op, arg = b["name"].split("/")
        key = f"{'decode' if op == 'BM_Decode' else 'encode'} {names[arg]}"
        row = rows.setdefault(key, {k: [] for k in ("codec", "memcpy", "loop", "pillow", "xm", "xl", "xp")})
        for k in ("codec", "memcpy", "loop"):
            row[k].append(b[f"{k}_us"])
        # Ratios within a round: the memcpy and the loop from the same iterations.
        row["xm"].append(b["ratio_to_memcpy"])
        row["xl"].append(b["ratio_to_loop"])
    for key, us in json.load(open(f"{work}/pillow-{r}.json")).items():
        rows[key]["pillow"].append(us)
        rows[key]["xp"].append(us / rows[key]["codec"][-1])
load = os.getloadavg()[0]
lines = [f"Median of {rounds} rounds, {datetime.date.today()}, load average {load:.1f} on {os.cpu_count()} cores "
         "(processor time of the measuring thread, us):", "",
         "| | codec | memcpy | plain loop | Pillow | codec / memcpy | codec / loop | Pillow / codec |",
         "|---|---|---|---|---|---|---|---|"]
for key in ("decode photo", "decode flat", "decode worst", "encode photo", "encode flat", "encode worst"):
    m = {k: statistics.median(v) for k, v in rows[key].items()}
    lines.append(f"| {key} | {m['codec']:.1f} | {m['memcpy']:.2f} | {m['loop']:.1f} | {m['pillow']:.1f} |"
                 f" {m['xm']:.1f} | {m['xl']:.2f} | {m['xp']:.1f} |")
print("\n".join(lines))
PY
cat "$WORK/table"
if [ -n "$DOC" ]; then python3 scripts/performance-doc.py put bench-pcx "$DOC" <"$WORK/table"; fi
