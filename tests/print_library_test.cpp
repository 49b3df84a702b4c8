// The printer-definition library on its own: records and their checks, the
// device names and port statuses, the macro language, the byte transform,
// the scales and the three raster passes, with a picture of the test's own
// read through the pixel reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/wrap16.h"
#include "print/printer_library.h"
#include "print/printer_library_internal.h"
#include "print/raster_passes.h"
#include "support/print_record_support.h"
#include "support/script_harness.h"

using namespace printtest;
using Bytes = std::vector<uint8_t>;

namespace {

// The test's picture and the pixels the library read, in order.
struct Picture {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);
    std::vector<std::pair<int, int>> reads;
    std::function<void()> onRead;
    void Fill(uint8_t c) { std::fill(pixels.begin(), pixels.end(), c); }
    uint8_t& At(int x, int y) { return pixels[size_t(y) * 320 + size_t(x)]; }
};
Picture picture;

uint16_t ReadPixel(int16_t x, int16_t y) {
    picture.reads.push_back({x, y});
    if (picture.onRead) picture.onRead();
    if (x < 0 || y < 0 || x >= 320 || y >= 200) return 0;
    return picture.At(x, y);
}

struct LibRun {
    headless::Outcome outcome;
    Bytes out;       // OUT.BIN, the file the library printed to
    Bytes lpt2;
    std::vector<std::string> trace;
};

// Runs body on the machine in a fresh folder holding PRINTER.DAT = table
// (none when empty); the library is initialised with the test's picture.
LibRun RunLibrary(const std::string& table, const std::function<void()>& body, const std::string& settings = "") {
    testing_support::ScriptRun work;
    if (!table.empty()) work.WriteFile("PRINTER.DAT", table);
    LibRun run;
    picture = Picture{};
    // A data folder without PRINTER.DAT, so that a missing table stays missing.
    run.outcome = work.Run(settings + "trace t.txt\n", [&] {
        print::PrnInit(ReadPixel, &print::ShadeTableB[0][0], &print::ShadeTableA[0][0], "BDRV.PDT");
        print::PrnSetTableFile("PRINTER.DAT");
        body();
    }, work.Dir() / "no-data");
    run.out = work.Bytes("OUT.BIN");
    run.lpt2 = work.Bytes("lpt2.prn");
    run.trace = work.TraceEvents("t.txt");
    return run;
}

std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// What the library holds in its output buffer (for the pieces that do not fill it).
std::string Buffered() { return std::string(print::Prn.buffer, print::Prn.buffer + print::Prn.fill); }

}  // namespace

TEST(PrinterRecord, CheckByteOfTheName) {
    struct Case { std::string name; uint8_t check; };
    const Case cases[] = {
        {"AB", 0x03},
        {"A", 0x41},
        {std::string("AB\0CD", 5), 0x03},                        // bytes after the 0 do not count
        {std::string(24, 'A') + "B", 0x00},                      // nor bytes after the first 24
        {std::string(23, 'A') + "B", uint8_t(0x41 ^ 0x42)},
        {"", 0x00},
    };
    for (const Case& c : cases) {
        uint8_t r[print::kRecordBytes] = {};
        std::memcpy(r, c.name.data(), c.name.size());
        EXPECT_EQ(print::NameCheck(r), c.check) << c.name;
    }
}

TEST(PrinterRecord, ThirdRecordAtOffset888) {
    std::vector<Bytes> records;
    for (const char* n : {"One", "Two", "Three"}) {
        RecordSpec s;
        s.name = n;
        s.sequences[0] = std::string("open ") + n;
        records.push_back(BuildRecord(s));
    }
    for (int n = 1; n <= 3; ++n) {
        LibRun r = RunLibrary(Table(records), [n] {
            print::PrnOpen("OUT.BIN", machine::Wrap16(n));
            EXPECT_EQ(print::PrnError(), 0);
            print::PrnClose(false);
        });
        EXPECT_EQ(Str(r.out), std::string("open ") + (n == 1 ? "One" : n == 2 ? "Two" : "Three"));
    }
}

// Every refused table or record: its error, nothing sent, the printer not open.
TEST(PrinterRecord, BadTablesAndRecords) {
    RecordSpec good;
    good.sequences[0] = "hello";
    const Bytes record = BuildRecord(good);
    auto with = [&](int at, uint8_t v) { Bytes b = record; b[size_t(at)] = v; return Table({b}); };
    Bytes noEnd = record;
    std::fill(noEnd.begin() + print::kSequencesAt, noEnd.end(), uint8_t('x'));
    Bytes longMacro = BuildRecord([&] { RecordSpec s = good; s.sequences[4] = "<W23456789A>"; return s; }());
    Bytes nineMacro = BuildRecord([&] { RecordSpec s = good; s.sequences[4] = "<W23456789>"; return s; }());
    Bytes openMacro = BuildRecord([&] { RecordSpec s = good; s.sequences[4] = "<W2"; return s; }());
    Bytes lastByteMacro = record;
    lastByteMacro[print::kSeqOffset + 8] = uint8_t(print::kSequenceBytes - 1);
    lastByteMacro[print::kSeqOffset + 9] = 0;
    lastByteMacro[print::kRecordBytes - 1] = '<';
    struct Case {
        const char* what;
        std::string table;
        int16_t number;
        uint16_t error;
    };
    const Case cases[] = {
        {"missing", "", 1, print::kPrnNoTable},
        {"empty", "", 1, print::kPrnReadError},  // the empty file is made below
        {"shorter than a record", Table({record}).substr(0, 300), 1, print::kPrnReadError},
        {"beyond its end", Table({record}), 2, print::kPrnReadError},
        {"record 0", Table({record}), 0, print::kPrnBadRecordNumber},
        {"bad check byte", with(print::kCheck, 0x55), 1, print::kPrnBadRecord},
        {"offset outside", with(print::kSeqOffset + 6, 0xFF), 1, print::kPrnBadRecord},
        {"offset far outside", with(print::kSeqOffset + 7, 0xFF), 1, print::kPrnBadRecord},
        {"no FFh", Table({noEnd}), 1, print::kPrnBadRecord},
        {"macro of ten", Table({longMacro}), 1, print::kPrnBadRecord},
        {"macro without >", Table({openMacro}), 1, print::kPrnBadRecord},
        {"macro at the last byte", Table({lastByteMacro}), 1, print::kPrnBadRecord},
        {"no bits per byte", with(print::kBitsPerByte, 0), 1, print::kPrnBadRecord},
        {"nine bits per byte", with(print::kBitsPerByte, 9), 1, print::kPrnBadRecord},
        {"no band", with(print::kBandHeight, 0), 1, print::kPrnBadRecord},
        {"column shorter than the band", with(print::kColumnBits, 7), 1, print::kPrnBadRecord},
        {"macro of nine is fine", Table({nineMacro}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool emptyFile = std::string(c.what) == "empty";
        LibRun r = RunLibrary(c.table, [&] {
            if (emptyFile) {
                machine::DosHandle h;
                machine::DosCreate("PRINTER.DAT", h);
                machine::DosClose(h);
            }
            print::PrnOpen("OUT.BIN", c.number);
            EXPECT_EQ(print::PrnError(), c.error);
            EXPECT_EQ(print::Prn.printerOpen, c.error == 0);
            EXPECT_EQ(print::Prn.recordLoaded, c.error == 0);
            if (print::Prn.printerOpen) print::PrnClose(false);
        });
        EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
        if (c.error != 0) {
            EXPECT_TRUE(r.out.empty());
        } else {
            EXPECT_EQ(Str(r.out), "hello");
        }
    }
}

TEST(PrinterLibrary, DeviceNames) {
    struct Case { const char* name; print::PortKind kind; int port; };
    const Case cases[] = {{"PRN", print::kParallel, 1},  {"lpt1", print::kParallel, 1}, {"lpt2", print::kParallel, 2},
                          {"Lpt3", print::kParallel, 3}, {"aux", print::kSerial, 1},    {"COM1", print::kSerial, 1},
                          {"com4", print::kSerial, 4},   {"LPT4", print::kNoPort, 0},   {"lpt22", print::kNoPort, 0},
                          {"COM1X", print::kNoPort, 0},  {"OUT.BIN", print::kNoPort, 0}, {"", print::kNoPort, 0}};
    for (const Case& c : cases) {
        const print::DeviceName d = print::LookUpDevice(c.name);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.port, c.port) << c.name;
    }
}

// The BIOS answers of each port setting, and the device they came from.
TEST(PrinterLibrary, PortStatusAtOpen) {
    RecordSpec s;
    s.sequences[0] = "open";
    const std::string table = Table({BuildRecord(s)});
    struct Case { const char* settings; const char* device; uint16_t error; };
    const Case cases[] = {
        {"", "lpt2", 0},
        {"printer lpt2 offline\n", "lpt2", print::kPrnNoPrinter},
        {"printer lpt1 offline\n", "lpt2", 0},              // lpt2 asks port 2, not port 1
        {"printer lpt2 busy\n", "lpt2", print::kPrnNotReady},
        {"printer lpt2 paperout\n", "lpt2", print::kPrnPaperOut},
        {"printer lpt2 error\n", "lpt2", print::kPrnTimeOut},
        {"printer lpt2 offline\n", "lpt22", 0},             // five letters: a file, no status
        {"printer com1 offline\n", "aux", print::kPrnTimeOut},
        {"printer com2 error\n", "com2", print::kPrnSerialError},
        {"printer com2 busy\n", "com2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + c.device);
        uint16_t error = 99;
        LibRun r = RunLibrary(table, [&] {
            print::PrnOpen(c.device, 1);
            error = print::PrnError();
            if (print::Prn.printerOpen) print::PrnClose(false);
        }, c.settings);
        EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_EQ(error, c.error);
        if (std::string(c.device) == "lpt2") {
            EXPECT_EQ(Str(r.lpt2), c.error == 0 ? "open" : "");
        }
    }
}

// A busy printer is asked twice, 60 ticks (about 3.3 s) apart.
TEST(PrinterLibrary, BusyPrinterIsAskedAgainAfter60Ticks) {
    RecordSpec s;
    const std::string table = Table({BuildRecord(s)});
    uint32_t before = 0, after = 0;
    RunLibrary(table, [&] {
        before = machine::BiosTicks();
        print::PrnOpen("LPT1", 1);
        after = machine::BiosTicks();
    }, "printer lpt1 busy\n");
    EXPECT_GE(after - before, 60u);
    EXPECT_LE(after - before, 63u);
}

TEST(PrinterLibrary, ErrorTexts) {
    const char* texts[] = {"Printer status OKAY", "File/Printer open error", "File read error",
                           "File/Printer write error", "File not found", "Supplied value not usable",
                           "Out of memory", "Printer not open", "No device registered",
                           "Invalid PDT or record out of range", "Invalid device record", "Device table not found",
                           "No GetPixel function registered", "Printer device does not exist", "Printer not ready",
                           "Printer out of paper", "Printer time out error", "Serial port I/O error"};
    for (uint16_t code = 0; code < 18; ++code) {
        print::Prn.error = code;
        EXPECT_EQ(print::PrnErrorText(), texts[code]);
        EXPECT_LE(print::PrnErrorText().size(), 40u);
    }
}

// Every value letter and format of the macro language, with the counters set.
TEST(PrinterLibrary, Macros) {
    struct Case {
        const char* text;
        uint8_t kind;
        int32_t S, I, W;
        std::string sent;   // what the macro sends
        bool ok;
    };
    const Case cases[] = {
        {"I3", 'D', 10, 3, 0, "003", true},
        {"i3", 'D', 10, 3, 0, "003", true},
        {"I", 'D', 10, 3, 0, "3", true},
        {"I0", 'D', 10, 123, 0, "123", true},
        {"IA", 'D', 10, 45, 0, "45", true},
        {"I5", 'D', 10, 45, 0, "00045", true},
        {"SB", 'D', 300, 1, 0, "", false},
        {"SB", 'D', 255, 1, 0, "\xff", true},
        {"WL", 'D', 1, 1, 0x1234, "\x34\x12", true},
        {"WH", 'D', 1, 1, 0x1234, "\x12\x34", true},
        {"W2", 'D', 1, 1, 7, "07", true},
        {"CL", 'D', 1, 1, 40, std::string("\x28\x00", 2), true},          // 8-pin bands, one byte a column
        {"C", 'P', 1, 1, 40, "320", true},                // raster: dots
        {"C", 'p', 1, 1, 40, "40", true},                 // lower case is not the raster rule
        {"C", 'H', 1, 1, 40, "320", true},                // kind H: times bandHeight (8)
        {"N", 'D', 7, 1, 0, "56", true},                  // S x bandHeight
        {"P", 'D', 10, 9, 0, "2", true},                  // fewer rows left than the band
        {"P", 'D', 10, 1, 0, "8", true},
        {"B", 'C', 1, 1, 0, "4", true},
        {"B", 'D', 1, 1, 0, "1", true},
        {"H", 'D', 1, 1, 0, "60", true},
        {"m", 'D', 1, 1, 0, "60", true},
        {"R4", 'D', 1, 1, 0, "0060", true},
        {"U", 'D', 1, 1, 0, "72", true},
        {"v", 'D', 1, 1, 0, "72", true},
        {"X", 'D', 1, 1, 0, "0", true},
        {"<C", 'D', 1, 1, 0, "<", true},                  // a literal '<'
        {"zc", 'D', 1, 1, 0, "Z", true},
        {"QB", 'D', 1, 1, 0, "B", true},                  // any other: the code of the second character
        {"WZ", 'D', 1, 1, 5, "", false},                  // no such format
        {"W9", 'D', 1, 1, 5, "", false},
        {"", 'D', 1, 1, 5, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordSpec s;
        s.kind = c.kind;
        print::PrnInit(ReadPixel, nullptr, nullptr, "X");
        ASSERT_TRUE(print::AcceptRecord(BuildRecord(s).data()));
        print::Prn.S = c.S;
        print::Prn.I = c.I;
        print::Prn.W = c.W;
        EXPECT_EQ(print::ExpandMacro(c.text), c.ok);
        EXPECT_EQ(Buffered(), c.sent);
        EXPECT_EQ(print::PrnError(), c.ok ? 0 : print::kPrnBadValue);
    }
}

TEST(PrinterLibrary, SequencesRunningSequences) {
    struct Case {
        std::map<int, std::string> sequences;
        int run;
        std::string sent;
        bool ok;
    };
    const Case cases[] = {
        {{{0, "a<$7>b"}, {7, "7<$8>"}, {8, "8"}}, 0, "a78b", true},
        {{{0, "a<$0>"}}, 0, "a", false},                         // itself
        {{{0, "a<$7>"}, {7, "b<$0>"}}, 0, "ab", false},          // through another
        {{{0, "a<$11>"}}, 0, "a", false},                        // no sequence 11
        {{{0, "a<$>"}}, 0, "a", false},
        {{{0, "a<$x>"}}, 0, "a", false},
        {{{0, "x<XZ>y"}}, 0, "x", false},                        // a bad macro stops the sequence
        {{{0, "1<$7>2<$7>3"}, {7, "-"}}, 0, "1-2-3", true},     // the same one twice, one after the other
    };
    for (const Case& c : cases) {
        RecordSpec s;
        s.sequences = c.sequences;
        print::PrnInit(ReadPixel, nullptr, nullptr, "X");
        ASSERT_TRUE(print::AcceptRecord(BuildRecord(s).data()));
        EXPECT_EQ(print::RunSequence(c.run), c.ok) << c.sent;
        EXPECT_EQ(Buffered(), c.sent);
        EXPECT_EQ(print::PrnError(), c.ok ? 0 : print::kPrnBadValue);
        EXPECT_EQ(print::Prn.running, 0);
    }
}

// Shift left, reverse, add, OR, then the doubled byte; sequence bytes never
// pass here, only graphics bytes.
TEST(PrinterLibrary, GraphicsByteTransformInItsOrder) {
    struct Case {
        uint8_t reverse, shift, orMask, add, twice;
        uint8_t in;
        std::string out;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0x41, "\x41"},
        {0, 1, 0, 0, 0, 0xC1, "\x82"},                 // the bit leaving the byte is lost
        {1, 0, 0, 0, 0, 0x01, "\x80"},
        {1, 1, 0, 0, 0, 0x41, "\x41"},                 // shift first, then reverse
        {0, 0, 0x80, 1, 0, 0x7F, "\x80"},              // add first, then OR
        {0, 0, 0, 1, 0, 0xFF, std::string("\0", 1)},   // modulo 256
        {0, 0, 0, 0, 0x41, 0x41, "\x41\x41"},
        {1, 1, 0x80, 1, 0xC2, 0x41, "\xC2\xC2"},       // 41 -> 82 -> 41 -> 42 -> C2, twice
        {0, 9, 0, 0, 0, 0xFF, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        RecordSpec s;
        s.reverseBits = c.reverse;
        s.shiftLeft = c.shift;
        s.orMask = c.orMask;
        s.addValue = c.add;
        s.doubleByte = c.twice;
        print::PrnInit(ReadPixel, nullptr, nullptr, "X");
        ASSERT_TRUE(print::AcceptRecord(BuildRecord(s).data()));
        print::PutGraphicsByte(c.in);
        EXPECT_EQ(Buffered(), c.out) << int(c.in);
    }
}

TEST(PrinterLibrary, ScalesAndScaleDiv) {
    struct Case { int32_t in; uint16_t kept; };
    for (const Case& c : {Case{2400, 2400}, Case{10000, 10000}, Case{10001, 10000}, Case{24, 100}, Case{0, 100},
                          Case{-2400, 100}, Case{120000, 10000}}) {
        print::PrnSetScale(c.in, c.in);
        EXPECT_EQ(print::Prn.hscale, c.kept) << c.in;
        EXPECT_EQ(print::Prn.vscale, c.kept) << c.in;
    }
    struct Div { int32_t a, b, c, q; };
    for (const Div& d : {Div{199, 2400, 1000, 478}, Div{1, 1000, 2400, 0}, Div{2, 1000, 2400, 1},
                         Div{6, 1000, 2400, 3}, Div{5, 1, 10, 1}, Div{4, 1, 10, 0}, Div{15, 1, 10, 2}}) {
        EXPECT_EQ(print::ScaleDiv(d.a, d.b, d.c), d.q) << d.a << "*" << d.b << "/" << d.c;
    }
}

namespace {

// Prints the area with a record made from s into OUT.BIN; the bytes sent.
Bytes PrintArea(RecordSpec s, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int32_t hscale, int32_t vscale,
                int16_t shading, const std::function<void(Picture&)>& paint, uint16_t* error = nullptr,
                print::AbortCheck abort = nullptr) {
    LibRun r = RunLibrary(Table({BuildRecord(s)}), [&] {
        paint(picture);
        print::PrnOpen("OUT.BIN", 1);
        print::PrnSetAbortCheck(abort);
        print::PrnSetScale(hscale, vscale);
        print::PrnSetShading(shading);
        print::PrnPrintArea(x1, y1, x2, y2);
        if (error) *error = print::PrnError();
        print::PrnClose(false);
    });
    EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    return r.out;
}

// Splits output framed as "R" <count as a little-endian word> data... per row.
std::vector<Bytes> FramedRows(const Bytes& out, char tag) {
    std::vector<Bytes> rows;
    size_t i = 0;
    while (i + 3 <= out.size() && out[i] == uint8_t(tag)) {
        const size_t n = out[i + 1] | out[i + 2] << 8;
        if (i + 3 + n > out.size()) break;
        rows.emplace_back(out.begin() + long(i) + 3, out.begin() + long(i + 3 + n));
        i += 3 + n;
    }
    EXPECT_EQ(i, out.size()) << "output not made of whole rows";
    return rows;
}

}  // namespace

// Dot rows 0..6 at vscale 2400 read pixel rows 0, 0, 1, 1, 2, 2, 3.
TEST(RasterPasses, DotRowsToPixelRows) {
    RecordSpec s;
    s.kind = 'F';
    std::vector<int> rowsRead;
    PrintArea(s, 0, 0, 7, 3, 1000, 2400, 2, [](Picture& p) { p.Fill(15); });
    for (const auto& [x, y] : picture.reads)
        if (x == 0) rowsRead.push_back(y);
    EXPECT_EQ(rowsRead, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
}

TEST(RasterPasses, KindFRowBytes) {
    RecordSpec s;
    s.kind = 'F';
    s.sequences[4] = "R<WL>";
    struct Case { int16_t x1, x2, y2; size_t rows; Bytes row; };
    const Case cases[] = {
        {0, 319, 199, 479, Bytes(40, 0xFF)},        // the whole screen at scale 1.0
        {5, 15, 1, 3, Bytes{0xFF, 0xE0}},            // 11 dots: the last three in bits 7 to 5
    };
    for (const Case& c : cases) {
        Bytes out = PrintArea(s, c.x1, 0, c.x2, c.y2, 1000, 2400, 2, [](Picture& p) { p.Fill(15); });
        std::vector<Bytes> rows = FramedRows(out, 'R');
        ASSERT_EQ(rows.size(), c.rows);
        for (const Bytes& row : rows) EXPECT_EQ(row, c.row);
    }
}

// A right part that prints nothing on the row is cut after the last pixel of
// another colour, except for kind "F".
TEST(RasterPasses, RowsCutUnlessKindF) {
    for (uint8_t kind : {'P', 'F', 'f'}) {
        RecordSpec s;
        s.kind = kind;
        s.sequences[4] = "R<WL>";
        Bytes out = PrintArea(s, 0, 0, 319, 1, 1000, 1000, 2, [](Picture& p) {
            p.Fill(0);
            for (int y = 0; y <= 1; ++y)
                for (int x = 0; x <= 20; ++x) p.At(x, y) = 15;
        });
        std::vector<Bytes> rows = FramedRows(out, 'R');
        ASSERT_EQ(rows.size(), 2u) << kind;
        if (kind == 'F') {
            EXPECT_EQ(rows[0].size(), 40u);
        } else {
            EXPECT_EQ(rows[0], (Bytes{0xFF, 0xFF, 0xF8})) << kind;  // dots 0..20
        }
    }
}

// Band of 8 in a 16-bit column: one data byte (transformed) and one zero byte
// (not transformed) a column.
TEST(RasterPasses, PadBytesOfA16BitColumn) {
    RecordSpec s;
    s.bandHeight = 8;
    s.columnBits = 16;
    s.shiftLeft = 1;
    s.orMask = 0x01;
    s.sequences[4] = "B<WL>";
    Bytes out = PrintArea(s, 0, 0, 9, 7, 1000, 1000, 2, [](Picture& p) { p.Fill(15); });
    std::vector<Bytes> bands = FramedRows(out, 'B');
    ASSERT_EQ(bands.size(), 1u);
    Bytes expected;
    for (int i = 0; i < 10; ++i) expected.insert(expected.end(), {0xFF, 0x00});
    EXPECT_EQ(bands[0], expected);
}

TEST(RasterPasses, DotMatrixBandsOf24) {
    RecordSpec s;
    s.bandHeight = 24;
    s.columnBits = 24;
    s.sequences[4] = "B<WL>";
    s.sequences[5] = "";
    // Rows 0..29 black, the rest blank: the first band solid, the second
    // has its first 6 dot rows, the third nothing and is cut to one column.
    Bytes out = PrintArea(s, 0, 0, 3, 59, 1000, 1000, 2, [](Picture& p) {
        p.Fill(0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 4; ++x) p.At(x, y) = 15;
    });
    std::vector<Bytes> bands = FramedRows(out, 'B');
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0], Bytes(12, 0xFF));
    Bytes second;
    for (int i = 0; i < 4; ++i) second.insert(second.end(), {0xFC, 0x00, 0x00});
    EXPECT_EQ(bands[1], second);
    EXPECT_EQ(bands[2], Bytes(6, 0x00));  // trimmed: x1 and one more column
}

TEST(RasterPasses, FourPlanesForTheColourKind) {
    RecordSpec s;
    s.kind = 'C';
    s.sequences[4] = "P";
    s.sequences[5] = "E";
    s.sequences[3] = "Z";
    Bytes out = PrintArea(s, 0, 0, 7, 1, 1000, 1000, 2, [](Picture& p) { p.Fill(5); });
    const char row[] = "P\xff" "P\x00" "P\xff" "P\x00" "E";
    const std::string one(row, sizeof row - 1);
    EXPECT_EQ(Str(out), one + one + "Z");
}

// An abort stops after the row in progress and still sends sequence 3; a
// printer error of 12 or more stops without it.
TEST(RasterPasses, AbortAndPrinterErrorStopAfterTheRow) {
    RecordSpec s;
    s.kind = 'F';
    s.sequences[4] = "R<WL>";
    s.sequences[3] = "END";
    Bytes aborted = PrintArea(s, 0, 0, 7, 9, 1000, 1000, 2, [](Picture& p) { p.Fill(15); }, nullptr,
                              [](int16_t i, int16_t) -> int16_t { return i == 3; });
    EXPECT_EQ(Str(aborted), std::string("R\x01\x00\xff", 4) + std::string("R\x01\x00\xff", 4) +
                                std::string("R\x01\x00\xff", 4) + "END");
    uint16_t error = 0;
    Bytes failed = PrintArea(s, 0, 0, 7, 9, 1000, 1000, 2, [](Picture& p) {
        p.Fill(15);
        p.onRead = [] { if (picture.reads.size() == 9) print::Prn.error = print::kPrnNotReady; };
    }, &error);
    EXPECT_EQ(error, print::kPrnNotReady);
    EXPECT_EQ(Str(failed), std::string("R\x01\x00\xff", 4) + std::string("R\x01\x00\xff", 4));
}

TEST(RasterPasses, ColoursAbove15PrintAsTheNearestOnScreen) {
    RecordSpec s;
    s.kind = 'F';
    s.sequences[4] = "R";
    // The DAC: 20 like colour 15, 21 like colour 0, 22 between 7 and 8 (ties go low).
    Bytes out = PrintArea(s, 0, 0, 7, 1, 1000, 1000, 2, [](Picture& p) {
        const uint8_t rgb[][4] = {{0, 0, 0, 0}, {7, 40, 40, 40}, {8, 20, 20, 20}, {15, 63, 63, 63},
                                  {20, 62, 63, 63}, {21, 1, 0, 0}, {22, 30, 30, 30}};
        for (const auto& e : rgb) {
            machine::PortOut8(0x3C8, e[0]);
            for (int k = 1; k < 4; ++k) machine::PortOut8(0x3C9, e[k]);
        }
        p.Fill(21);
        p.At(0, 0) = 20;
        p.At(3, 0) = 22;
    });
    // Dot row 0: colour 15 (FFh) gives dot 0, colour 7 (11h, not 8's 88h) dot 3,
    // colour 0 nothing; dot row 1 is all colour 0.
    EXPECT_EQ(Str(out), std::string("R\x90R\x00", 4));
}

TEST(RasterPasses, BadAreas) {
    RecordSpec s;
    s.kind = 'F';
    struct Case { int16_t x1, y1, x2, y2; };
    for (const Case& c : {Case{10, 10, 10, 50}, Case{10, 10, 50, 10}, Case{50, 10, 10, 50}}) {
        uint16_t error = 0;
        Bytes out = PrintArea(s, c.x1, c.y1, c.x2, c.y2, 1000, 1000, 2, [](Picture& p) { p.Fill(15); }, &error);
        EXPECT_EQ(error, print::kPrnBadValue);
        EXPECT_TRUE(out.empty());
    }
}

// The counters as the macros see them inside a pass: I counts the rows from
// 1, S is the number of rows, so a byte-format S fails once there are 300.
TEST(RasterPasses, CountersInsideAPass) {
    RecordSpec s;
    s.kind = 'F';
    s.sequences[4] = "<I3>";
    Bytes out = PrintArea(s, 0, 0, 7, 2, 1000, 1000, 2, [](Picture& p) { p.Fill(15); });
    EXPECT_EQ(Str(out), "001\xff" "002\xff" "003\xff");
    RecordSpec big;
    big.kind = 'F';
    big.sequences[2] = "<SB>";
    big.sequences[4] = "R";
    uint16_t error = 0;
    Bytes none = PrintArea(big, 0, 0, 7, 299, 1000, 1000, 2, [](Picture& p) { p.Fill(15); }, &error);
    EXPECT_EQ(error, print::kPrnBadValue);  // 300 rows
    EXPECT_TRUE(none.empty());
    RecordSpec fits = big;
    Bytes some = PrintArea(fits, 0, 0, 7, 254, 1000, 1000, 2, [](Picture& p) { p.Fill(15); }, &error);
    EXPECT_EQ(error, 0);                    // 255 rows still go out as one byte
    ASSERT_EQ(some.size(), 1u + 255u * 2u);
    EXPECT_EQ(some[0], 255);
}

// Y grows by the pass's advance after each band or row, and starts from 0
// at each print; X stays 0.
TEST(RasterPasses, AdvanceOfY) {
    struct Case { uint8_t kind; uint8_t band; uint16_t vres, feed; int16_t y2; std::string sent; };
    const Case cases[] = {
        {'D', 8, 72, 216, 23, "0,0;24,0;48,0;"},    // bands of 8 at 72 dpi in 1/216 inch
        {'D', 8, 72, 0, 23, "0,0;1,0;2,0;"},        // no feed units: 1
        {'F', 1, 300, 300, 2, "0,0;1,0;2,0;"},
        {'F', 1, 150, 300, 2, "0,0;2,0;4,0;"},
    };
    for (const Case& c : cases) {
        RecordSpec s;
        s.kind = c.kind;
        s.bandHeight = c.band;
        s.columnBits = c.band;
        s.vres = c.vres;
        s.feedUnits = c.feed;
        s.sequences[4] = "<Y>,<X>;";
        uint16_t error = 99;
        LibRun r = RunLibrary(Table({BuildRecord(s)}), [&] {
            picture.Fill(0);
            for (int n = 0; n < 2; ++n) {  // OUT.BIN keeps the second print, which starts at 0 again
                print::PrnOpen("OUT.BIN", 1);
                print::PrnSetScale(1000, 1000);
                print::PrnSetShading(2);
                print::PrnPrintArea(0, 0, 7, c.y2);
                error = print::PrnError();
                print::PrnClose(false);
            }
        });
        EXPECT_EQ(error, 0);
        std::string frames;
        for (uint8_t b : r.out)
            if (b == ',' || b == ';' || (b >= '0' && b <= '9')) frames += char(b);
        EXPECT_EQ(frames, c.sent) << c.kind << " " << c.vres;
    }
}

// A record refused after a good one leaves no record loaded: nothing may be
// printed with the old one's sequences.
TEST(PrinterRecord, RefusedRecordAfterAGoodOneIsNotLoaded) {
    RecordSpec good;
    good.sequences[0] = "good";
    const Bytes record = BuildRecord(good);
    Bytes badCheck = record;
    badCheck[print::kCheck] ^= 0x55;
    struct Case { const char* what; int16_t number; uint16_t error; };
    const Case cases[] = {{"bad check byte", 2, print::kPrnBadRecord},
                          {"beyond the end", 3, print::kPrnReadError},
                          {"record 0", 0, print::kPrnBadRecordNumber}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibRun r = RunLibrary(Table({record, badCheck}), [&] {
            print::PrnOpen("OUT.BIN", 1);
            ASSERT_EQ(print::PrnError(), 0);
            print::PrnClose(false);
            print::PrnOpen("OUT.BIN", c.number);
            EXPECT_EQ(print::PrnError(), c.error);
            EXPECT_FALSE(print::Prn.recordLoaded);
            EXPECT_FALSE(print::PrnIsOpen());
            print::PrnClearError();
            print::PrnPrintArea(0, 0, 10, 10);
            EXPECT_EQ(print::PrnError(), print::kPrnNoDevice);
        });
        EXPECT_EQ(r.outcome.status, 0) << r.outcome.error;
    }
}
