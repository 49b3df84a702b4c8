"""scripts/performance-doc.py: its sections go between their markers and
nowhere else, a ratio is paired within its round, and a failed benchmark
leaves its section saying so instead of a table."""
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "scripts", "performance-doc.py")
spec = importlib.util.spec_from_file_location("performance_doc", SCRIPT)
doc_tables = importlib.util.module_from_spec(spec)
spec.loader.exec_module(doc_tables)

DOC = """# Figures

Prose before, kept.

<!-- tools: begin -->
old table
<!-- tools: end -->

Prose between, kept.

<!-- editing: begin -->
<!-- editing: end -->
Prose after, kept.
"""
# The document with every other section the tables fill, empty.
FULL_DOC = DOC + "".join(f"<!-- {name}: begin -->\n<!-- {name}: end -->\n"
                         for name in doc_tables.SECTIONS if name not in ("tools", "editing"))


def bench(name, cpu_us, **counters):
    return dict(name=name, run_type="iteration", cpu_time=cpu_us * 1000, real_time=cpu_us * 1000,
                time_unit="ns", **counters)


class Sections(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.doc = os.path.join(self.dir.name, "performance.md")
        with open(self.doc, "w") as f:
            f.write(DOC)

    def tearDown(self):
        self.dir.cleanup()

    def text(self):
        with open(self.doc) as f:
            return f.read()

    def run_script(self, *args, stdin=""):
        return subprocess.run([sys.executable, SCRIPT, *args], input=stdin, capture_output=True, text=True)

    def test_a_section_changes_between_its_markers_alone(self):
        doc_tables.put(self.doc, "tools", "new table\n")
        self.assertEqual(self.text(), DOC.replace("old table", "new table"))
        doc_tables.put(self.doc, "editing", "edits")
        self.assertEqual(self.text(), DOC.replace("old table", "new table").replace(
            "<!-- editing: begin -->\n", "<!-- editing: begin -->\nedits\n"))

    def test_markers_missing_doubled_or_reversed_leave_the_file_as_it_was(self):
        cases = {
            "missing": DOC.replace("<!-- tools: end -->\n", ""),
            "doubled": DOC + "<!-- tools: begin -->\n<!-- tools: end -->\n",
            "reversed": DOC.replace("<!-- tools: begin -->", "@").replace(
                "<!-- tools: end -->", "<!-- tools: begin -->").replace("@", "<!-- tools: end -->"),
        }
        for case, text in cases.items():
            with self.subTest(case):
                with open(self.doc, "w") as f:
                    f.write(text)
                result = self.run_script("put", "tools", self.doc, stdin="new table")
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(self.text(), text)

    def write_rounds(self, program, rounds):
        for i, benchmarks in enumerate(rounds, 1):
            with open(os.path.join(self.dir.name, f"{program}-{i}.json"), "w") as f:
                json.dump({"benchmarks": benchmarks}, f)

    def tools_round(self, memset_us, fill_us):
        return [bench("BM_Memset64000", memset_us), bench("BM_SeedFillEmptyCanvas", fill_us),
                bench("BM_SeedFillLadder", 300, peak_segments=16002),
                bench("BM_RubberBandFullScreenRectangle", 20), bench("BM_RubberBandCircle", 12)]

    def test_a_ratio_is_taken_within_its_round(self):
        # Rounds of 4x, 2x and 3x: paired within the rounds the median is 3x,
        # while the ratio of the medians (4 us over 2 us) would say 2x.
        self.write_rounds("tools_bench", [self.tools_round(1, 4), self.tools_round(2, 4), self.tools_round(3, 9)])
        body = doc_tables.tools(self.dir.name, 3)
        row = next(line for line in body.splitlines() if "whole empty canvas" in line)
        self.assertIn("| 4.00 us (4.00-9.00) | 3.00x (2.00-4.00) | within 4x: met |", row)
        self.assertIn("16,002 segments", body)

    def test_a_failed_or_missing_benchmark_says_so_and_the_other_sections_are_made(self):
        failed = self.tools_round(1, 2)
        failed[1] = dict(failed[1], error_occurred=True, error_message="no canvas")
        self.write_rounds("tools_bench", [failed])
        with open(self.doc, "w") as f:
            f.write(FULL_DOC)
        result = self.run_script("tables", self.dir.name, "1", self.doc)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = self.text()
        self.assertIn("<!-- tools: begin -->\nNot measured in this run: bench_tools_bench: "
                      "BM_SeedFillEmptyCanvas: no canvas.\n<!-- tools: end -->", text)
        self.assertIn("<!-- editing: begin -->\nNot measured in this run: bench_edit_bench gave no results", text)
        self.assertTrue(text.startswith("# Figures\n\nProse before, kept.\n"))

    def test_the_tables_write_nothing_when_a_section_has_no_markers(self):
        self.write_rounds("tools_bench", [self.tools_round(1, 2)])
        result = self.run_script("tables", self.dir.name, "1", self.doc)  # DOC lacks the other sections
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(self.text(), DOC)


if __name__ == "__main__":
    unittest.main()
