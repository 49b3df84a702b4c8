// "simple_prinT" through the whole main loop with the committed PRINTER.DAT
// (or a table of the test's own): the three records, the Inverse, Scale and
// Window settings, keys during the print, bad tables and printers.
#include <string>
#include <vector>

#include "print/definitions_print.h"
#include "print/printer_library.h"
#include "support/print_record_support.h"
#include "support/print_support.h"

using namespace printtest;

namespace {

// Each test builds a key script from these pieces and gives it to RunPrint with a function that
// paints the canvas, sometimes with printer or mouse settings or a table to write first. RunPrint
// hands back the exit status, the recorded messages, questions and prompts, the bytes that reached
// LPT1, and the picture before and after. The tests compare those bytes with exact printer
// sequences, because the framing, the band widths and the order of open, eject and close all show
// there. Settings are made by earlier menu visits in the same script, so they must come before the
// print they affect.
const std::string kOpen = "key F\nkey T\nkey Enter\nwait 100\n";
// Walks the menus to one entry of the submenu and confirms it. Any question or prompt the entry
// then raises is left for the caller to answer.
std::string Target(char key) { return kOpen + "key " + std::string(1, key) + "\nkey Enter\nwait 100\n"; }
// Built at start-up by calling Target, which reads kOpen, so kOpen has to stay defined above these
// constants.
const std::string kDotmatrix = Target('D') + "wait 3000\n";
const std::string kEps = Target('E') + "wait 3000\n";
// The LaserJet entry asks before it prints, hence the extra y that the other two targets do not
// need.
const std::string kLaser = Target('L') + "key y\nwait 3000\n";

// The colour is captured by value because the returned function runs after Solid has returned.
std::function<void()> Solid(uint8_t c) {
    return [c] { FillCanvas(c); };
}

// The bit-image bands of a 9-pin print: the column count of each ESC K.
std::vector<int> BandColumns(const Bytes& out) {
    std::vector<int> bands;
    // Four bytes must remain, since ESC, K and both count bytes are read together. An empty print
    // gives an empty list.
    for (size_t i = 0; i + 4 <= out.size(); ++i) {
        if (out[i] == 0x1B && out[i + 1] == 'K') {
            // The count is sent low byte first: 0x40 0x01 is 64 + 256 = 320 columns.
            const int n = out[i + 2] | out[i + 3] << 8;
            bands.push_back(n);
            // Skips the rest of the header and the band's data (the loop adds the fourth byte), so
            // picture bytes that happen to read ESC K are not taken for a new band.
            i += 3 + size_t(n);
        }
    }
    return bands;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

void WriteTable(testing_support::ScriptRun& w, const std::string& table) { w.WriteFile("PRINTER.DAT", table); }

}  // namespace

// The records of data/PRINTER.DAT frame their output as their printers want.
TEST(DefinitionsPrint, TheThreeRecords) {
    struct Case {
        std::string keys;
        std::string start;   // the first bytes
        std::string end;     // the last bytes
    };
    // The start strings reach into the first band or row: 0x40 0x01 is 320 columns, and b40W is 40
    // bytes of 8 dots, also 320. "\x1b" and "E" are separate literals because E is a hex digit and
    // would be read as part of the escape.
    const Case cases[] = {
        {kDotmatrix, "\x1b@\x1b\x33\x18\x1bK\x40\x01", "\r\n\x1b\x32\x0c\x1b@"},
        {kEps, "\x1b@\x1b\x33\x18\x1b*\x27\x40\x01", "\r\n\x1b\x32\x0c\x1b@"},
        {kLaser, "\x1b" "E\x1b*t300R\x1b*r1A\x1b*b40W", "\x1b*rB\x0c\x1b" "E"},
    };
    for (const Case& c : cases) {
        PrintRun r = RunPrint(c.keys + kQuit, Solid(15));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        const std::string out = Str(r.lpt1);
        // Keeps the start and end from overlapping and the subtraction below from wrapping round,
        // which would make substr throw.
        ASSERT_GT(out.size(), c.start.size() + c.end.size());
        EXPECT_EQ(out.substr(0, c.start.size()), c.start);
        EXPECT_EQ(out.substr(out.size() - c.end.size()), c.end);
        EXPECT_EQ(r.Count("message "), 0);
        EXPECT_EQ(r.after, r.before);
    }
}

TEST(DefinitionsPrint, DotmatrixBandsAndColumns) {
    PrintRun r = RunPrint(kDotmatrix + kQuit, Solid(15));
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    const std::vector<int> bands = BandColumns(r.lpt1);
    EXPECT_EQ(bands, std::vector<int>(60, 320));  // dot rows 0..478 in bands of 8
    // Every column of every band solid: 8 pins of colour 15.
    EXPECT_EQ(r.lpt1.size(), 2u + 3u + 60u * (4u + 320u + 2u) + 2u + 1u + 2u);
}

// Scale: 0 (or an entry given up on) keeps the value; the library keeps its
// scales within 100..10000 thousandths.
TEST(DefinitionsPrint, Scales) {
    struct Case { std::string typed; int bands; int columns; };
    // Columns are the last pixel scaled, plus one: 319 x 5 + 1 = 1596. 50 is held to 10 and gives
    // 3191; 0.01 and -1 are held to 0.1 and give 32 + 1 = 33. The band counts fit a limit applied
    // after the factor 2.4 for dot rows: 5 x 2.4 = 12 is held to 10, so 1991 rows make 249 bands,
    // the same as for 50.
    const Case cases[] = {{"0", 60, 320}, {"0.01", 3, 33}, {"5", 249, 1596}, {"50", 249, 3191}, {"-1", 3, 33},
                          {"1", 60, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The same text answers both prompts, X first and then Y.
        const std::string scale = Target('S') + "type \"" + c.typed + "\"\nkey Enter\nwait 100\ntype \"" + c.typed +
                                  "\"\nkey Enter\nwait 100\n";
        PrintRun r = RunPrint(scale + kDotmatrix + "wait 5000\n" + kQuit, Solid(15));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        // A default of 1 in every case also shows that a scale set in one run does not carry over
        // into the next.
        EXPECT_TRUE(r.Has("prompt \"Enter print X scale:\" \"1\""));
        EXPECT_TRUE(r.Has("prompt \"Enter print Y scale:\" \"1\""));
        const std::vector<int> bands = BandColumns(r.lpt1);
        EXPECT_EQ(int(bands.size()), c.bands);
        EXPECT_EQ(bands.empty() ? 0 : bands.front(), c.columns);
        EXPECT_EQ(r.after, r.before);
    }
}

TEST(DefinitionsPrint, ScaleStartsFromTheCurrentValues) {
    const std::string scale = Target('S') + "type \"2.5\"\nkey Enter\nwait 100\ntype \"3\"\nkey Enter\nwait 100\n";
    // The second visit presses only Enter, so each prompt must offer the value typed before and
    // leave it unchanged.
    PrintRun r = RunPrint(scale + Target('S') + "key Enter\nwait 100\nkey Enter\nwait 100\n" + kQuit, Solid(15));
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("prompt \"Enter print X scale:\" \"2.5\""));
    EXPECT_TRUE(r.Has("prompt \"Enter print Y scale:\" \"3\""));
    // The settings are globals of the print code and can still be read here after the run has
    // ended.
    EXPECT_DOUBLE_EQ(print::PrintScaleX, 2.5);
    EXPECT_DOUBLE_EQ(print::PrintScaleY, 3.0);
}

// Inverse: colour 0 prints solid, so a blank canvas is not cut.
TEST(DefinitionsPrint, InverseWithWhiteBackground) {
    for (const char* answer : {"y", "n"}) {
        PrintRun r = RunPrint(Target('I') + "key " + answer + "\nwait 100\n" + kDotmatrix + kQuit, Solid(0));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_TRUE(r.Has("question \"Print with white background :\""));
        const std::vector<int> bands = BandColumns(r.lpt1);
        ASSERT_EQ(bands.size(), 60u);
        // With n, colour 0 leaves no dots and the band is cut to 2 columns, yet all 60 bands are
        // still sent so the paper advances the full height.
        EXPECT_EQ(bands.front(), std::string(answer) == "y" ? 320 : 2);
    }
}

TEST(DefinitionsPrint, WindowOnly) {
    // The screen is dumped between the last move and the release, the only time the dragged
    // rectangle is visible.
    const std::string window = Target('W') + "key y\nwait 100\nmove 0 0\npress left\nwait 30\nmove 15 7\nwait 30\n"
                                             "vram d.bin\nrelease left\nwait 100\n";
    PrintRun r = RunPrint(window + kLaser + kQuit, Solid(15), "mouse on\n");
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("question \"Print a window only?\""));
    // Dot rows 0..17 (7 x 2.4 = 16.8, rounded), 16 dots across in two bytes.
    const std::string out = Str(r.lpt1);
    std::string rows;
    // Both corners belong to the window, so x 0..15 is 16 dots, or two full bytes in each of the
    // 18 rows.
    for (int i = 0; i < 18; ++i) rows += std::string("\x1b*b2W\xff\xff", 7);
    EXPECT_EQ(out, std::string("\x1b" "E\x1b*t300R\x1b*r1A") + rows + "\x1b*rB\x0c\x1b" "E");
    EXPECT_EQ(r.after, r.before);
    // While the rectangle is dragged no menu is up: the canvas and the band only.
    ASSERT_EQ(r.files["d.bin"].size(), 64000u);
    int changed = 0;
    for (int i = 0; i < 64000; ++i) {
        const int x = i % 320, y = i / 320;
        // The outline of the inclusive rectangle (0,0) to (15,7), one pixel thick.
        const bool onBand = x <= 15 && y <= 7 && (x == 0 || x == 15 || y == 0 || y == 7);
        if (r.files["d.bin"][size_t(i)] != r.before[size_t(i)]) {
            ++changed;
            EXPECT_TRUE(onBand) << x << " " << y;
        }
    }
    // Two sides of 16 plus two of 6, the corners counted once: 44. With the check in the loop,
    // this means that the whole outline differs from the canvas and nothing else does.
    EXPECT_EQ(changed, 2 * 16 + 2 * 6);
}

TEST(DefinitionsPrint, WindowOfZeroWidth) {
    // Press and release share x = 10, so the window has height but no width.
    const std::string window = Target('W') + "key y\nwait 100\nmove 10 10\npress left\nwait 30\nmove 10 50\nwait 30\n"
                                             "release left\nwait 100\n";
    PrintRun r = RunPrint(window + kDotmatrix + "key Enter\nwait 100\n" + kQuit, Solid(15), "mouse on\n");
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("message \"Printer error => Supplied value not usable\""));
    EXPECT_EQ(Str(r.lpt1), "\x1b@\x0c\x1b@");  // opened, ejected, closed
    EXPECT_EQ(r.after, r.before);
}

TEST(DefinitionsPrint, NoToTheWindowQuestionPrintsAll) {
    // A window is set first, so a full-size print can only come from the later n having dropped
    // it.
    const std::string window = Target('W') + "key y\nwait 100\nmove 0 0\npress left\nwait 30\nmove 15 7\nwait 30\n"
                                             "release left\nwait 100\n" + Target('W') + "key n\nwait 100\n";
    PrintRun r = RunPrint(window + kDotmatrix + kQuit, Solid(15), "mouse on\n");
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_EQ(BandColumns(r.lpt1), std::vector<int>(60, 320));
}

// A key stops after the band or row in progress, sends sequence 3, ejects;
// the key stays for the main loop (the F that opens the File menu for Quit).
TEST(DefinitionsPrint, KeyStopsAfterTheBandInProgress) {
    struct Case { std::string keys; std::string end; };
    // The waits are short so that the key lands while the page is still being sent. They depend on
    // how fast each printer type is fed and may need changing if that timing does.
    const Case cases[] = {{kOpen + "key D\nkey Enter\nwait 30\n", "\x1b\x32\x0c\x1b@"},
                          {kOpen + "key E\nkey Enter\nwait 10\n", "\x1b\x32\x0c\x1b@"},
                          {kOpen + "key L\nkey Enter\nwait 100\nkey y\nwait 150\n", "\x1b*rB\x0c\x1b" "E"}};
    for (const Case& c : cases) {
        // F is pressed once and has to do two jobs, stopping the print and opening the menu. If
        // the print swallowed it, Q would find no File menu.
        const std::string script = c.keys + "key F\nwait 300\nkey Q\nkey Enter\nwait 50\nkey y\n";
        PrintRun full = RunPrint(c.keys + "wait 4000\n" + kQuit, Solid(15));
        PrintRun r = RunPrint(script, Solid(15));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        const std::string out = Str(r.lpt1);
        ASSERT_GT(out.size(), c.end.size());
        EXPECT_EQ(out.substr(out.size() - c.end.size()), c.end);
        // The ending alone would also match a finished page; being shorter than the full print
        // proves that it stopped early.
        EXPECT_LT(out.size(), full.lpt1.size());
        EXPECT_EQ(r.after, r.before);
    }
}

TEST(DefinitionsPrint, BadTables) {
    RecordSpec one;
    one.name = "Dotmatrix";
    one.sequences[0] = "open";
    Bytes bad = BuildRecord(one);
    // Flips one bit after the record is built, so the check byte is wrong while the rest of the
    // record stays valid.
    bad[print::kCheck] ^= 1;
    struct Case { const char* what; std::string table; bool withTable; std::string keys; std::string message; };
    const Case cases[] = {
        {"missing", "", false, kDotmatrix, "Error PRINTER.DAT =>Device table not found"},
        {"empty", "", true, kDotmatrix, "Error PRINTER.DAT =>File read error"},
        {"short", Table({BuildRecord(one)}).substr(0, 100), true, kDotmatrix, "Error PRINTER.DAT =>File read error"},
        {"beyond its end", Table({BuildRecord(one)}), true, kEps, "Error PRINTER.DAT =>File read error"},
        {"bad check byte", Table({bad}), true, kDotmatrix, "Error PRINTER.DAT =>Invalid device record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra Enter dismisses the error message, so that the quit keys reach the main loop.
        PrintRun r = RunPrint(c.keys + "key Enter\nwait 100\n" + kQuit, Solid(15), "",
                              [&](testing_support::ScriptRun& w) {
                                  // "missing" and "empty" both have an empty table string; only
                                  // this flag tells no file from a file of zero bytes.
                                  if (c.withTable) WriteTable(w, c.table);
                              },
                              false);
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_TRUE(r.Has("message \"" + c.message + "\""));
        EXPECT_TRUE(r.lpt1.empty());
        EXPECT_EQ(r.after, r.before);
    }
}

TEST(DefinitionsPrint, PrinterStatuses) {
    struct Case { const char* status; const char* text; };
    const Case cases[] = {{"offline", "Printer device does not exist"}, {"busy", "Printer not ready"},
                          {"paperout", "Printer out of paper"}, {"error", "Printer time out error"}};
    for (const Case& c : cases) {
        for (const std::string& keys : {kDotmatrix, kEps, kLaser}) {
            PrintRun r = RunPrint(keys + "wait 4000\nkey Enter\nwait 100\n" + kQuit, Solid(15),
                                  std::string("printer lpt1 ") + c.status + "\n");
            ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
            // A printer that refuses at opening is reported with the PRINTER.DAT prefix. Errors
            // after printing has begun use "Printer error =>" instead.
            EXPECT_TRUE(r.Has(std::string("message \"Error PRINTER.DAT =>") + c.text + "\"")) << c.status;
            EXPECT_TRUE(r.lpt1.empty());
            EXPECT_EQ(r.after, r.before);
        }
    }
}

// Setting the LaserJet resolution fails once the printer is open: it is
// closed without a page eject before the message.
TEST(DefinitionsPrint, ResolutionThatFails) {
    RecordSpec s;
    s.kind = 'P';
    // The eject sequence is defined only so that its absence from the output means something.
    s.sequences = {{0, "open"}, {1, "close"}, {6, "eject"}, {9, "<RZ>"}};
    // Three equal records, so that the LaserJet's entry finds one in the table.
    const std::string table = Table({BuildRecord(s), BuildRecord(s), BuildRecord(s)});
    PrintRun r = RunPrint(kLaser + "key Enter\nwait 100\n" + kQuit, Solid(15), "",
                          [&](testing_support::ScriptRun& w) { WriteTable(w, table); });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("message \"Error PRINTER.DAT =>Supplied value not usable\""));
    EXPECT_EQ(Str(r.lpt1), "openclose");
}

// An error while the print runs is shown after the printer is closed.
TEST(DefinitionsPrint, ErrorWhilePrinting) {
    RecordSpec s;
    // Sequence 4 is the one that fails. The output then lacks "end" but has "eject": an error
    // skips sequence 3, whereas a key stop sends it.
    s.sequences = {{0, "open"}, {1, "close"}, {2, "start"}, {3, "end"}, {4, "<W9>"}, {6, "eject"}};
    const std::string table = Table({BuildRecord(s)});
    PrintRun r = RunPrint(kDotmatrix + "key Enter\nwait 100\n" + kQuit, Solid(15), "",
                          [&](testing_support::ScriptRun& w) { WriteTable(w, table); });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("message \"Printer error => Supplied value not usable\""));
    EXPECT_EQ(Str(r.lpt1), "openstartejectclose");
    EXPECT_EQ(r.after, r.before);
}

TEST(DefinitionsPrint, LaserjetAsksFirst) {
    PrintRun r = RunPrint(Target('L') + "key n\nwait 100\n" + kQuit, Solid(15));
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("question \"Print on LaserJet printer ?\""));
    EXPECT_TRUE(r.lpt1.empty());
}

// Sequence 0 failing leaves the device open: the command closes it (no
// eject) before the message, so prints do not use up the DOS handles.
TEST(DefinitionsPrint, OpeningSequenceThatFails) {
    RecordSpec s;
    s.sequences = {{0, "open<XZ>"}, {1, "close"}, {6, "eject"}};
    const std::string table = Table({BuildRecord(s)});
    std::string script;
    // Cuts the 10 characters of "wait 3000\n" from the end, as no page is printed. 25 rounds
    // exceed the 20 handles a DOS program has by default, so a handle lost each time would show up
    // as a different error.
    for (int i = 0; i < 25; ++i) script += kDotmatrix.substr(0, kDotmatrix.size() - 10) + "key Enter\nwait 100\n";
    PrintRun r = RunPrint(script + kQuit, Solid(15), "", [&](testing_support::ScriptRun& w) { WriteTable(w, table); });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_EQ(r.Count("message \"Error PRINTER.DAT =>Supplied value not usable\""), 25);
    EXPECT_FALSE(print::PrnIsOpen());
    std::string expected;
    // The text before the failing part has already gone out, so each attempt leaves "open"
    // followed by the closing sequence.
    for (int i = 0; i < 25; ++i) expected += "openclose";
    EXPECT_EQ(Str(r.lpt1), expected);
    EXPECT_EQ(r.after, r.before);
}
