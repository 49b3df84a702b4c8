#!/usr/bin/env python3
"""The tables of doc/performance.md, made from one run of the benchmarks.

scripts/performance-doc.sh runs every benchmark program of bench/ once a
round, for several rounds, each round's Google Benchmark JSON in
WORK/PROGRAM-ROUND.json (PROGRAM without its bench_ prefix). This script
turns them into the document's tables, each between its markers
<!-- NAME: begin --> and <!-- NAME: end -->; everything outside the markers
(the prose) is left as it is.

  performance-doc.py tables WORK ROUNDS DOC     every table of the benchmarks
  performance-doc.py put NAME DOC [--wrap] < TEXT
                                                TEXT as section NAME (--wrap: one paragraph,
                                                its lines filled to 100 columns)
  performance-doc.py skip NAME DOC REASON       "not measured in this run" in section NAME

Each figure is the median over the rounds with the lowest and highest in
brackets. A ratio is taken within one round, against the baseline the same
program measured beside it, before the median and range are taken.
"""
import json
import os
import statistics
import sys
import textwrap

FRAME_NS = 1e9 / 70  # one frame of the 70 Hz display


class NotMeasured(Exception):
    """A section's benchmark is missing or failed: the section says so."""


class Rounds:
    """One benchmark program's results, a list per benchmark, one entry a round."""

    def __init__(self, work, program, rounds):
        self.program = program
        self.runs = {}
        for r in range(1, rounds + 1):
            path = os.path.join(work, f"{program}-{r}.json")
            try:
                with open(path) as f:
                    benchmarks = json.load(f)["benchmarks"]
            except (OSError, ValueError, KeyError) as e:
                raise NotMeasured(f"bench_{program} gave no results ({e})")
            for b in benchmarks:
                if b.get("run_type", "iteration") != "iteration":
                    continue
                if b.get("error_occurred"):
                    raise NotMeasured(f"bench_{program}: {b['name']}: {b.get('error_message', 'failed')}")
                self.runs.setdefault(b["name"], []).append(b)
        for name, runs in self.runs.items():
            if len(runs) != rounds:
                raise NotMeasured(f"bench_{program}: {name} ran {len(runs)} of {rounds} rounds")

    def _get(self, name):
        if name not in self.runs:
            raise NotMeasured(f"bench_{self.program} has no benchmark {name}")
        return self.runs[name]

    def ns(self, name, clock="cpu_time"):
        """The time of one iteration in each round, in nanoseconds."""
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
        return [b[clock] * scale[b["time_unit"]] for b in self._get(name)]

    def counter(self, name, key):
        runs = self._get(name)
        if key not in runs[0]:
            raise NotMeasured(f"bench_{self.program}: {name} has no counter {key}")
        return [b[key] for b in runs]


def per_round(f, *columns):
    return [f(*values) for values in zip(*columns)]


def ratios(values, baseline):
    return per_round(lambda v, b: v / b, values, baseline)


def number(v):
    if v < 1:
        return f"{v:.2g}"
    if v >= 100:
        return f"{v:,.0f}"
    if v >= 10:
        return f"{v:.1f}"
    return f"{v:.2f}"


def spread(values, show, suffix=""):
    """The median, then the lowest and highest of the rounds in brackets."""
    values = sorted(values)
    med = show(statistics.median(values)) + suffix
    return med if len(values) == 1 else f"{med} ({show(values[0])}-{show(values[-1])})"


def time(values):
    """Nanoseconds, shown in the unit of their median: '2.1 us (2.0-2.3)'."""
    unit, scale = "ns", 1
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3), ("ns", 1)):
        if statistics.median(values) >= scale:
            break
    return spread([v / scale for v in values], number, " " + unit)


def times(values):
    return spread(values, number, "x")


def rate(values):
    return spread(values, number)


def goal(text, values, ok):
    """The goal and whether the median of the rounds meets it."""
    return f"{text}: {'met' if ok(statistics.median(values)) else 'not met'}"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return "\n".join(lines)


def editing(work, rounds):
    r = Rounds(work, "edit_bench", rounds)
    base = r.ns("BM_Memcpy64000")
    rows = [["memcpy of the 64000 canvas bytes (the baseline)", time(base), "", ""]]
    for label, name in (
            ("`SwapUndo` (Undo's exchange, six rows at a time through the 2000-byte row buffer)", "BM_SwapUndo"),
            ("`ScreenFlip`, flipX (each row mirrored 8 bytes at a time)", "BM_ScreenFlip/vertical:0"),
            ("`ScreenFlip`, flipY (row pairs exchanged 16 bytes at a time)", "BM_ScreenFlip/vertical:1"),
            ("scReen > Inverse's pass", "BM_InvertCanvas")):
        x = ratios(r.ns(name), base)
        rows.append([label, time(r.ns(name)), times(x), goal("within 4x", x, lambda m: m <= 4)])
    for label, name in (("`ShowMagnified` 4x (4,000 cells)", "BM_ShowMagnified/f:4"),
                        ("`ShowMagnified` 8x (1,000 cells)", "BM_ShowMagnified/f:8")):
        t = r.ns(name)
        rows.append([label, time(t), "", goal("under one 70 Hz frame (14 ms)", t, lambda m: m < FRAME_NS)])
    for label, name in (
            ("`RotatePiece`, the largest piece a copy takes (320 x 187)", "BM_RotateLargestPiece"),
            ("scaleXy of that piece (the whole command in the demo's form), 1 x 1", "BM_ScaleLargestPiece/half:0"),
            ("scaleXy of that piece, 0.5 x 0.5", "BM_ScaleLargestPiece/half:1")):
        rows.append([label, time(r.ns(name)), "", ""])
    return ("`bench_edit_bench`, processor time of one pass, against memcpy of the canvas in the same round:\n\n"
            + table(["", "time", "against memcpy", "goal"], rows))


def tools(work, rounds):
    r = Rounds(work, "tools_bench", rounds)
    base = r.ns("BM_Memset64000")
    fill = r.ns("BM_SeedFillEmptyCanvas")
    x = ratios(fill, base)
    peak = int(statistics.median(r.counter("BM_SeedFillLadder", "peak_segments")))
    ladder = r.ns("BM_SeedFillLadder")
    rows = [["memset of the 64000 canvas bytes (the baseline)", time(base), "", ""],
            ["`SeedFill` of the whole empty canvas", time(fill), times(x), goal("within 4x", x, lambda m: m <= 4)],
            [f"`SeedFill` of the worst pattern found (open rows joined by one-pixel teeth, {peak:,} segments pending"
             " at once)", time(ladder), "", ""]]
    for label, name in (("one rubber-band move of a full-screen rectangle (old outline off, new one on)",
                         "BM_RubberBandFullScreenRectangle"),
                        ("one rubber-band move of a circle (60-segment outline)", "BM_RubberBandCircle")):
        t = r.ns(name)
        rows.append([label, time(t), "", goal("under 1 ms", t, lambda m: m < 1e6)])
    return ("`bench_tools_bench`, processor time, against memset of the canvas in the same round:\n\n"
            + table(["", "time", "against memset", "goal"], rows))


def graph(work, rounds):
    r = Rounds(work, "graph_primitives", rounds)
    memset, memcpy = r.ns("BM_Memset64000"), r.ns("BM_Memcpy64000")
    rows = [["memset of 64000 bytes (a baseline)", time(memset), "", ""],
            ["memcpy of 64000 bytes (a baseline)", time(memcpy), "", ""]]
    for label, name, base, base_name, limit in (
            ("Bar over the whole screen, solid", "BM_BarFullScreen/1", memset, "memset", 2),
            ("Bar over the whole screen, hatch pattern", "BM_BarFullScreen/7", memset, "memset", None),
            ("PutImage of the whole screen, copy", "BM_PutImageFullScreen/0", memcpy, "memcpy", 2),
            ("PutImage of the whole screen, XOR", "BM_PutImageFullScreen/1", memcpy, "memcpy", None),
            ("GetImage of the whole screen", "BM_GetImageFullScreen", memcpy, "memcpy", None)):
        t = r.ns(name)
        x = ratios(t, base)
        rows.append([label, time(t), times(x) + " " + base_name,
                     goal(f"within {limit}x", x, lambda m: m <= limit) if limit else ""])
    for label, name in (("two lines corner to corner, copy", "BM_LineDiagonal/0"),
                        ("two lines corner to corner, XOR", "BM_LineDiagonal/1"),
                        ("FillPoly of a large polygon (a 40-point star)", "BM_FillPolyLarge"),
                        ("FillEllipse of a large ellipse", "BM_FillEllipseLarge"),
                        ("OutText of a line, small font", "BM_OutTextLine/2"),
                        ("OutText of a line, triplex font", "BM_OutTextLine/1"),
                        ("OutText of a line, gothic font", "BM_OutTextLine/4")):
        rows.append([label, time(r.ns(name)), "", ""])
    text = ("`bench_graph_primitives`, processor time, against memset and memcpy of a whole screen in the same"
            " round:\n\n" + table(["", "time", "ratio", "goal"], rows))
    m = Rounds(work, "machine_headless", rounds)
    rows = []
    for label, name in (("polling the keyboard", "KeyboardPoll/60"), ("polling the mouse", "MousePoll/60"),
                        ("waiting for the vertical retrace", "RetraceWait/60")):
        v = m.counter(name, "virtual_s_per_s")
        rows.append([label, rate(v), goal("at least 200", v, lambda x: x >= 200)])
    return (text + "\n\n`bench_machine_headless`: a program polling in a tight loop until the script's key comes after"
            " 60 virtual seconds, in virtual seconds a real second:\n\n"
            + table(["", "virtual seconds a second", "goal"], rows))


def show(work, rounds):
    r = Rounds(work, "show_bench", rounds)
    load = r.ns("BM_LoadPictureFullScreen")
    # The benchmark counts its pictures: one iteration is a pass over them all.
    per_picture = [1e9 / v for v in r.counter("BM_SlideShowPerPicture", "items_per_second")]
    x = ratios(per_picture, load)
    demo = r.ns("BM_DemoPassHeadless")
    rows = [["the load procedure's own load of a full-screen picture (`LoadPicture`: clear, palette, decode;"
             " the baseline)", time(load), "", ""],
            ["slide show of full-screen pictures, pause 0, per picture", time(per_picture), times(x),
             goal("within 2x of the load", x, lambda m: m <= 2)],
            ["one whole demo pass headless (start-up, intro, about 19 s of virtual time, Esc)", time(demo), "",
             goal("under a second", demo, lambda m: m < 1e9)]]
    return ("`bench_show_bench`, processor time, against the load of the same file in the same round:\n\n"
            + table(["", "time", "against the load", "goal"], rows))


def printing(work, rounds):
    r = Rounds(work, "print_bench", rounds)
    rows = []
    for label, name, write in (("LaserJet page at 300 dpi (2560 raster rows)", "BM_LaserJet300Page",
                                "BM_OneWriteOfALaserJetPage"),
                               ("24-pin page, record 2 (20 bands of 320 columns)", "BM_Eps24PinPage",
                                "BM_OneWriteOfA24PinPage")):
        t, w = r.ns(name, "real_time"), r.ns(write, "real_time")
        x = ratios(t, w)
        byte_count = int(statistics.median(r.counter(name, "bytes")))
        rows.append([label, time(t), f"{byte_count:,}", time(w), times(x),
                     goal("within 20x", x, lambda m: m <= 20)])
    rows.append(["chromapad-preview of the 300 dpi page (2550 x 3300 PNG, process start included)",
                 time(r.ns("BM_Preview300DpiPage", "real_time")), "", "", "", ""])
    return ("`bench_print_bench`, wall time from the command to the last byte in `lpt1.prn`, against one write of as"
            " many bytes into the same folder in the same round:\n\n"
            + table(["", "time", "bytes", "one write of as many bytes", "against the write", "goal"], rows))


def file_selector(work, rounds):
    r = Rounds(work, "file_selector", rounds)
    sort = r.ns("BM_SortWithStandBy350")
    codec = r.ns("BM_CodecFileToScreen")
    load = r.ns("BM_LoadFromChoiceToScreen")
    x = ratios(load, codec)
    rows = [["listing and sorting a folder of 350 pictures (search, name blocks, sort)",
             time(r.ns("BM_ListAndSort350")), "", ""],
            ["the sort alone, while the stand-by box is up", time(sort),
             spread([t / FRAME_NS for t in sort], number, " of a 70 Hz frame"),
             goal("under one frame", sort, lambda m: m < FRAME_NS)],
            ["the codec's own file-to-screen decode of a full-screen file (the baseline)", time(codec), "", ""],
            ["a load of that file from the selector's choice to the picture on screen", time(load), times(x),
             goal("within 2x of the decode", x, lambda m: m <= 2)]]
    return ("`bench_file_selector`, processor time, the load against the codec's decode of the same file in the same"
            " round:\n\n" + table(["", "time", "ratio", "goal"], rows))


def window_frames(work, rounds):
    r = Rounds(work, "sdl_present", rounds)
    rows = []
    for label, name, limit in (
            ("a presented frame, mode 13h, 960 x 720", "BM_PresentPicture/960/real_time", 1e6),
            ("a presented frame, mode 13h, 1440 x 1080", "BM_PresentPicture/1440/real_time", None),
            ("a presented frame, text screen, 960 x 720", "BM_PresentText/real_time", None),
            ("a pointer move (its two cells alone)", "BM_MovePointer/real_time", None),
            ("a cursor blink (its cell alone)", "BM_BlinkCursor/real_time", None)):
        t = r.ns(name)
        rows.append([label, time(t), goal("under 1 ms", t, lambda m: m < limit) if limit else ""])
    # The X server's share of a frame is its own process's: the wall time would count it too.
    return ("`bench_sdl_present` under Xvfb, processor time of the presenting thread:\n\n"
            + table(["", "time", "goal"], rows))


def headless_session(work, rounds):
    r = Rounds(work, "headless_session", rounds)
    v = r.counter("DrawingSessionPlayed", "virtual_s_per_s")
    length = statistics.median(r.counter("DrawingSessionPlayed", "virtual_s"))
    rows = [[f"the README's drawing session ({length:.1f} virtual seconds) played in-process", rate(v)]]
    return ("`bench_headless_session`, virtual seconds of the session a real second:\n\n"
            + table(["", "virtual seconds a second"], rows))


SECTIONS = {
    "editing": editing,
    "tools": tools,
    "graph": graph,
    "show": show,
    "printing": printing,
    "file-selector": file_selector,
    "window-frames": window_frames,
    "headless-session": headless_session,
}


def not_measured(reason):
    return f"Not measured in this run: {reason}."


def markers(text, doc, name):
    begin, end = f"<!-- {name}: begin -->", f"<!-- {name}: end -->"
    if text.count(begin) != 1 or text.count(end) != 1 or text.index(begin) > text.index(end):
        sys.exit(f"performance-doc: {doc} has no single {begin} ... {end}")
    return begin, end


def put(doc, name, body):
    """Section NAME of the document, between its markers, becomes body."""
    with open(doc) as f:
        text = f.read()
    begin, end = markers(text, doc, name)
    head, rest = text.split(begin)
    tail = rest.split(end)[1]
    with open(doc + ".new", "w") as f:
        f.write(f"{head}{begin}\n{body.strip()}\n{end}{tail}")
    os.replace(doc + ".new", doc)


def main(argv):
    command = argv[1] if len(argv) > 1 else ""
    if command == "tables" and len(argv) == 5:
        work, rounds, doc = argv[2], int(argv[3]), argv[4]
        with open(doc) as f:
            text = f.read()
        for name in SECTIONS:  # all there before any is written
            markers(text, doc, name)
        for name, make in SECTIONS.items():
            try:
                body = make(work, rounds)
            except NotMeasured as e:
                body = not_measured(str(e))
            put(doc, name, body)
    elif command == "put" and len(argv) in (4, 5) and argv[4:] in ([], ["--wrap"]):
        text = sys.stdin.read()
        if argv[4:]:
            text = textwrap.fill(" ".join(text.split()), 100)
        put(argv[3], argv[2], text)
    elif command == "skip" and len(argv) == 5:
        put(argv[3], argv[2], not_measured(argv[4]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
