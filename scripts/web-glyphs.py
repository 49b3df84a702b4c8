#!/usr/bin/env python3
"""web-glyphs.py UNIFONT.hex OUT.hex: the glyphs the text screen can show, for
the web page (the whole font is some megabytes): Latin, Greek and the symbol,
arrow, box-drawing and block ranges where code page 437's pictures live."""
import sys

RANGES = [(0x0000, 0x03FF), (0x2000, 0x27FF)]

def wanted(code):
    return any(lo <= code <= hi for lo, hi in RANGES)

def main():
    if len(sys.argv) != 3:
        sys.exit("usage: web-glyphs.py UNIFONT.hex OUT.hex")
    kept = []
    with open(sys.argv[1], encoding="ascii", errors="replace") as source:
        for line in source:
            code, _, bitmap = line.partition(":")
            try:
                if wanted(int(code, 16)) and len(bitmap.strip()) == 32:
                    kept.append(line if line.endswith("\n") else line + "\n")
            except ValueError:
                continue
    if not kept:
        sys.exit("web-glyphs.py: no glyphs in " + sys.argv[1])
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.writelines(kept)

main()
