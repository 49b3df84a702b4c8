#!/usr/bin/env python3
# Puts a measured table into a document between its two markers,
# "<!-- NAME: begin -->" and "<!-- NAME: end -->", replacing what was there.
# Usage: scripts/put-doc-table.py NAME DOC < TABLE
import re
import sys

name, doc = sys.argv[1], sys.argv[2]
table = sys.stdin.read().rstrip("\n")
text = open(doc).read()
begin, end = f"<!-- {name}: begin -->", f"<!-- {name}: end -->"
if begin not in text or end not in text:
    sys.exit(f"{name}: no {begin} ... {end} in {doc}")
text = re.sub(re.escape(begin) + ".*?" + re.escape(end), lambda _: f"{begin}\n{table}\n{end}", text, flags=re.S)
open(doc, "w").write(text)
