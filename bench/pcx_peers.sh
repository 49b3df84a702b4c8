#!/bin/bash
# Pillow decoding the same two full-screen pictures as bench_pcx_codec (long
# runs, and the worst case), written by chromapad-convert, so the figures can
# be set side by side with BM_DisplayFile (file to screen) and BM_DecodeRuns.
# Usage: bench/pcx_peers.sh [BUILD_DIR]
set -euo pipefail
BUILD="${1:-build}"
TOOL="$BUILD/chromapad-convert"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
/usr/bin/python3 - "$WORK" <<'PY'
import sys
from PIL import Image
d = sys.argv[1]
pal = [v for i in range(256) for v in ((i & 63) * 4, ((i * 7 + 5) & 63) * 4, ((i >> 2) ^ 21) * 4)]
for name, f in (("long", lambda x, y: (y // 10) * 13 + x // 100),
                ("worst", lambda x, y: 0xC0 + (x + 2 * y) % 64)):
    im = Image.new("P", (320, 200))
    im.putdata([f(x, y) for y in range(200) for x in range(320)])
    im.putpalette(pal)
    im.save(f"{d}/{name}.png")
PY
for n in long worst; do "$TOOL" "$WORK/$n.png" "$WORK/$n.pcx"; done
/usr/bin/python3 - "$WORK" <<'PY'
import sys, timeit
from PIL import Image
d = sys.argv[1]
def decode(path):
    with Image.open(path) as im:
        im.load()
for n in ("long", "worst"):
    p = f"{d}/{n}.pcx"
    runs = 200
    best = min(timeit.repeat(lambda: decode(p), number=runs, repeat=5)) / runs
    print(f"Pillow decode {n:5s} {best * 1e6:8.1f} us per picture (open + load)")
PY
