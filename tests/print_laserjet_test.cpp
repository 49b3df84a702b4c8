// LaserJet printing through the whole main loop: the page header, the dither
// cells of every quality, the order of columns and rows, the 300 dpi widening,
// the answers, a key during the print, and printers that refuse the bytes.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "print/laserjet.h"
#include "support/print_support.h"

using namespace printtest;

namespace {

struct Quality {
    char key;            // the submenu's hot letter
    int rows;            // raster rows of the page
    int dataBytes;       // bytes after each transfer command
    std::string command; // the transfer command
    int waitMs;          // virtual time the page needs, with room
};
const Quality kQualities[] = {{'A', 640, 50, "\x1b*b50W", 1500},
                              {'B', 1280, 100, "\x1b*b100W", 2500},
                              {'C', 2560, 233, "\x1b*b233W", 4000}};

std::string PrintKeys(const Quality& q, const std::string& answer = "y") {
    return "key F\nkey P\nkey Enter\nwait 100\nkey " + std::string(1, q.key) + "\nkey Enter\nwait 100\nkey " +
           answer + "\nwait " + std::to_string(q.waitMs) + "\n";
}

const std::string kHeader75("\x1b" "E\x1b*t75R\x1b&a12C\x1b*r1A\n\r\n\n\r\n", 25);

// The whole canvas one colour whose luminance is `lum`.
std::function<void()> OneLuminance(uint8_t lum) {
    return [lum] {
        FillCanvas(7);
        canvas::WorkingPalette->entry[7].luminance = lum;
    };
}

// The data bytes of raster row n of a page (counted from 0).
Bytes RowData(const Bytes& page, size_t headerBytes, const Quality& q, int n) {
    const size_t stride = q.command.size() + size_t(q.dataBytes);
    const size_t at = headerBytes + stride * size_t(n) + q.command.size();
    if (at + size_t(q.dataBytes) > page.size()) return {};
    return Bytes(page.begin() + long(at), page.begin() + long(at) + q.dataBytes);
}

size_t HeaderBytes(const Quality& q) { return q.key == 'B' ? 26 : 25; }

}  // namespace

TEST(LaserJet, PageLayoutOfEveryQuality) {
    for (const Quality& q : kQualities) {
        SCOPED_TRACE(q.key);
        PrintRun r = RunPrint(PrintKeys(q) + kQuit, OneLuminance(252));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        const size_t header = HeaderBytes(q);
        const size_t stride = q.command.size() + size_t(q.dataBytes);
        ASSERT_EQ(r.lpt1.size(), header + stride * size_t(q.rows) + 3);
        for (int n = 0; n < q.rows; ++n) {
            const size_t at = header + stride * size_t(n);
            ASSERT_EQ(std::string(r.lpt1.begin() + long(at), r.lpt1.begin() + long(at + q.command.size())), q.command)
                << "row " << n;
        }
        EXPECT_EQ(std::string(r.lpt1.end() - 3, r.lpt1.end()), "\x0c\r\n");
        EXPECT_TRUE(r.Has("printer LPT1 " + std::to_string(r.lpt1.size())));
        EXPECT_EQ(r.after, r.before);
    }
}

TEST(LaserJet, HeaderBytesAt75Dpi) {
    PrintRun r = RunPrint(PrintKeys(kQualities[0]) + kQuit, OneLuminance(100));
    ASSERT_GE(r.lpt1.size(), 25u);
    const uint8_t expected[] = {0x1B, 0x45, 0x1B, 0x2A, 0x74, 0x37, 0x35, 0x52, 0x1B, 0x26, 0x61, 0x31, 0x32,
                                0x43, 0x1B, 0x2A, 0x72, 0x31, 0x41, 0x0A, 0x0D, 0x0A, 0x0A, 0x0D, 0x0A};
    EXPECT_EQ(Bytes(r.lpt1.begin(), r.lpt1.begin() + 25), Bytes(std::begin(expected), std::end(expected)));
    EXPECT_EQ(std::string(r.lpt1.begin() + 25, r.lpt1.begin() + 31), "\x1b*b50W");
}

// One colour everywhere: each raster row of a cell repeats one byte, the
// complement of the cell row's white dots as the tables print them.
TEST(LaserJet, DitherCellsOfOneColour) {
    struct Case {
        int quality;
        uint8_t luminance;
        std::vector<uint8_t> rowBytes;  // one byte per raster row of the cell
    };
    const Case cases[] = {
        {0, 252, {0x00, 0x00}},
        {0, 51, {0xFF, 0xFF}},
        {0, 104, {0xAA, 0x55}},          // level 2: "#." and ".#"
        {0, 156, {0xAA, 0x00}},          // level 3: "#." and ".."
        {1, 252, {0x00, 0x00, 0x00, 0x00}},
        {1, 15, {0xFF, 0xFF, 0xFF, 0xFF}},
        {1, 112, {0x44, 0x77, 0xFF, 0x44}},  // level 7
        {1, 16, {0xFF, 0xFF, 0xFF, 0xEE}},   // level 1: "###." in the last row
        {2, 252, {0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {2, 160, {0x00, 0x18, 0x3C, 0x7E, 0x7E, 0x3C, 0x18, 0x00}},  // level 40
        {2, 4, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},    // level 1
    };
    for (const Case& c : cases) {
        const Quality& q = kQualities[c.quality];
        SCOPED_TRACE(std::string(1, q.key) + " luminance " + std::to_string(c.luminance));
        PrintRun r = RunPrint(PrintKeys(q) + kQuit, OneLuminance(c.luminance));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        const int cell = int(c.rowBytes.size());
        for (int n = 0; n < q.rows; n += 37) {
            Bytes row = RowData(r.lpt1, HeaderBytes(q), q, n);
            ASSERT_EQ(int(row.size()), q.dataBytes);
            Bytes expected(size_t(q.dataBytes), c.rowBytes[size_t(n % cell)]);
            // 300 dpi: bytes 231 and 232 come from source bytes 198 and 199, the
            // rest of the widened row is whole groups.
            EXPECT_EQ(row, expected) << "row " << n;
        }
    }
}

// Column 0 first, and in every row the bottom canvas row first.
TEST(LaserJet, ColumnsBottomRowFirst) {
    PrintRun r = RunPrint(PrintKeys(kQualities[0]) + kQuit, [] {
        FillCanvas(7);
        canvas::WorkingPalette->entry[7].luminance = 252;   // white
        canvas::WorkingPalette->entry[1].luminance = 0;     // black
        uint8_t* v = canvas::Canvas();
        v[199 * 320 + 0] = 1;   // column 0, bottom row: first dots of rows 0 and 1
        v[198 * 320 + 1] = 1;   // column 1, one up: dots 3-4 of rows 2 and 3
        v[0 * 320 + 2] = 1;     // column 2, top row: the last dots of rows 4 and 5
    });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    const Quality& q = kQualities[0];
    struct Expect { int row; int byte; uint8_t value; };
    const Expect expects[] = {{0, 0, 0xC0}, {1, 0, 0xC0}, {2, 0, 0x30}, {3, 0, 0x30},
                              {4, 49, 0x03}, {5, 49, 0x03}, {0, 1, 0x00}, {2, 1, 0x00}, {6, 0, 0x00}};
    for (const Expect& e : expects) {
        Bytes row = RowData(r.lpt1, 25, q, e.row);
        ASSERT_EQ(row.size(), 50u);
        EXPECT_EQ(row[size_t(e.byte)], e.value) << "row " << e.row << " byte " << e.byte;
    }
}

// Every sixth source byte is printed twice: in each transfer, bytes 7g+5 and
// 7g+6 are equal, and the bytes between follow the column in order.
TEST(LaserJet, WidenedRowsAt300Dpi) {
    PrintRun r = RunPrint(PrintKeys(kQualities[2]) + kQuit, [] {
        uint8_t* v = canvas::Canvas();
        for (int i = 0; i < 64000; ++i) v[i] = uint8_t((i * 2654435761u) >> 24);
        for (int c = 0; c < 256; ++c) canvas::WorkingPalette->entry[c].luminance = uint8_t((c * 37) % 253);
    });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    const Quality& q = kQualities[2];
    int distinct = 0;
    for (int n = 0; n < q.rows; n += 13) {
        Bytes row = RowData(r.lpt1, 25, q, n);
        ASSERT_EQ(row.size(), 233u);
        for (int g = 0; g <= 32; ++g) EXPECT_EQ(row[size_t(7 * g + 5)], row[size_t(7 * g + 6)]) << n << " " << g;
        for (int g = 0; g <= 32; ++g) distinct += row[size_t(7 * g + 4)] != row[size_t(7 * g + 5)];
    }
    EXPECT_GT(distinct, 100);  // the picture is not flat, so the check above means something
}

TEST(LaserJet, StretchRow300) {
    uint8_t source[200];
    for (int i = 0; i < 200; ++i) source[i] = uint8_t(i + 1);
    uint8_t target[print::kStretchedBytes];
    std::memset(target, 0xEE, sizeof target);
    print::StretchRow300(source, target);
    struct Case { int at; uint8_t value; };
    const Case cases[] = {{0, 1}, {5, 6}, {6, 6}, {7, 7}, {12, 12}, {13, 12}, {14, 13},
                          {230, 198}, {231, 199}, {232, 200}, {233, 0}, {237, 0}, {248, 0}};
    for (const Case& c : cases) EXPECT_EQ(target[c.at], c.value) << c.at;
}

TEST(LaserJet, NoSendsNothing) {
    PrintRun r = RunPrint(PrintKeys(kQualities[0], "n") + kQuit, OneLuminance(100));
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("question \"LaserJet print with 5 levels /75 dpi?\""));
    EXPECT_TRUE(r.lpt1.empty());
    EXPECT_EQ(r.Count("printer "), 0);
    EXPECT_EQ(r.after, r.before);
}

TEST(LaserJet, QualitiesBAndCAskFirst) {
    for (const auto& [q, question] : {std::pair{kQualities[1], "LaserJet print with 16 levels /150 dpi?"},
                                      std::pair{kQualities[2], "LaserJet print with 64 levels /300 dpi?"}}) {
        PrintRun r = RunPrint(PrintKeys(q, "Esc") + kQuit, OneLuminance(100));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_TRUE(r.Has(std::string("question \"") + question + "\""));
        EXPECT_TRUE(r.lpt1.empty());
    }
}

// A key ends the page after the row in progress; the key stays for the main
// loop (here it is the F that opens the File menu for Quit).
TEST(LaserJet, KeyStopsAfterTheRowInProgress) {
    for (const Quality& q : kQualities) {
        SCOPED_TRACE(q.key);
        const std::string script = "key F\nkey P\nkey Enter\nwait 100\nkey " + std::string(1, q.key) +
                                   "\nkey Enter\nwait 100\nkey y\nwait 400\nkey F\nwait 100\nkey Q\nkey Enter\n"
                                   "wait 50\nkey y\n";
        PrintRun r = RunPrint(script, OneLuminance(100));
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        const size_t header = HeaderBytes(q);
        const size_t stride = q.command.size() + size_t(q.dataBytes);
        ASSERT_GT(r.lpt1.size(), header + stride);
        EXPECT_EQ((r.lpt1.size() - header) % stride, 0u);
        EXPECT_LT(r.lpt1.size(), header + stride * size_t(q.rows));
        EXPECT_EQ(r.after, r.before);
    }
}

// A printer that takes not even the first byte gets nothing more, and the
// user is told the printer's state in the printer library's words (nothing
// printed must not look like a print).
TEST(LaserJet, RefusedFirstByteIsTold) {
    struct Case { const char* status; const char* text; };
    const Case cases[] = {{"busy", "Printer not ready"},
                          {"offline", "Printer device does not exist"},
                          {"paperout", "Printer out of paper"},
                          {"error", "Printer time out error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        PrintRun r = RunPrint(PrintKeys(kQualities[0]) + "wait 100\nkey Enter\n" + kQuit, OneLuminance(100),
                              std::string("printer lpt1 ") + c.status + "\n");
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_TRUE(r.lpt1.empty());
        EXPECT_EQ(r.Count("message "), 1);
        EXPECT_TRUE(r.Has(std::string("message \"Printer error => ") + c.text + "\"")) << c.text;
        EXPECT_EQ(r.after, r.before);
    }
}

// A ready port whose capture cannot be written is a write error.
TEST(LaserJet, CaptureThatCannotBeCreated) {
    PrintRun r = RunPrint(PrintKeys(kQualities[0]) + "wait 100\nkey Enter\n" + kQuit, OneLuminance(100), "",
                          [](testing_support::ScriptRun& w) { std::filesystem::create_directory(w.Dir() / "lpt1.prn"); });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_EQ(r.Count("message "), 1);
    EXPECT_TRUE(r.Has("message \"Printer error => File/Printer write error\""));
    EXPECT_EQ(r.Count("printer "), 0);
    EXPECT_EQ(r.after, r.before);
}

// The first bytes go into the capture's buffer; the disk refuses them later.
TEST(LaserJet, WriteFailureLaterStopsThePage) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    PrintRun r = RunPrint(PrintKeys(kQualities[2]) + "key Enter\n" + kQuit, OneLuminance(100), "",
                          [](testing_support::ScriptRun& w) {
                              std::filesystem::create_symlink("/dev/full", w.Dir() / "lpt1.prn");
                          });
    ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
    EXPECT_TRUE(r.Has("message \"LaserJet print stopped: write error.\""));
    EXPECT_EQ(r.after, r.before);
}

// The machine says once, on standard error, why the port takes nothing; the
// program tells the user each time, as for a printer that refuses the first byte.
TEST(LaserJet, CaptureThatCannotBeCreatedIsToldOnce) {
    testing_support::ScriptRun work;
    std::filesystem::create_directory(work.Dir() / "lpt1.prn");
    const std::string print =
        "key F\nkey P\nkey Enter\nwait 100\nkey A\nkey Enter\nwait 100\nkey y\nwait 1500\nkey Enter\n";
    const int status = work.RunBinary("trace t.txt\nkey x\nwait 200\n" + print + print + kQuit);
    EXPECT_EQ(status, 0) << work.StdErr();
    const std::string err = work.StdErr();
    const std::string line = "machine: cannot create the capture file ";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << err;
    EXPECT_NE(err.find("lpt1.prn"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    int asked = 0, told = 0;
    for (const std::string& e : work.TraceEvents("t.txt")) {
        told += e == "message \"Printer error => File/Printer write error\"";
        asked += e == "question \"LaserJet print with 5 levels /75 dpi?\"";
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(told, 2);
}

namespace {

// The dither cells as printed (# inked), level by level, row by row.
const char* const kCells75[5][2] = {{"##", "##"}, {"#.", "##"}, {"#.", ".#"}, {"#.", ".."}, {"..", ".."}};
const char* const kCells150[16][4] = {
    {"####", "####", "####", "####"}, {"####", "####", "####", "###."}, {".###", "####", "####", "###."},
    {".###", "####", "####", ".##."}, {".##.", "####", "####", ".##."}, {".##.", "####", "####", ".#.."},
    {".#..", "####", "####", ".#.."}, {".#..", ".###", "####", ".#.."}, {".#..", ".###", "###.", ".#.."},
    {".#..", "..##", "###.", ".#.."}, {".#..", "..##", "##..", ".#.."}, {".#..", "...#", "##..", ".#.."},
    {".#..", "...#", "#...", ".#.."}, {"....", "...#", "#...", ".#.."}, {"....", "...#", "....", ".#.."},
    {"....", "....", "....", "...."}};
// The 300 dpi white masks, level by level (a set bit leaves the dot white).
const uint8_t kWhite300[64][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80},
    {0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81}, {0xC1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81},
    {0xC3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x81}, {0xC3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC1},
    {0xC3, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC3}, {0xC3, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC3},
    {0xC3, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC3}, {0xC3, 0x81, 0x00, 0x00, 0x00, 0x00, 0x80, 0xC3},
    {0xC3, 0x81, 0x00, 0x00, 0x00, 0x00, 0x81, 0xC3}, {0xC3, 0xC1, 0x00, 0x00, 0x00, 0x00, 0x81, 0xC3},
    {0xC3, 0xC3, 0x00, 0x00, 0x00, 0x00, 0x81, 0xC3}, {0xC3, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xC1, 0xC3},
    {0xC3, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xC3}, {0xE3, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xC3},
    {0xE7, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xC3}, {0xE7, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xE3},
    {0xE7, 0xC3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xE7}, {0xE7, 0xE3, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xE7},
    {0xE7, 0xE7, 0x00, 0x00, 0x00, 0x00, 0xC3, 0xE7}, {0xE7, 0xE7, 0x00, 0x00, 0x00, 0x00, 0xE3, 0xE7},
    {0xE7, 0xE7, 0x00, 0x00, 0x00, 0x00, 0xE7, 0xE7}, {0xE7, 0xE7, 0x80, 0x00, 0x00, 0x00, 0xE7, 0xE7},
    {0xE7, 0xE7, 0x81, 0x00, 0x00, 0x00, 0xE7, 0xE7}, {0xE7, 0xE7, 0x81, 0x00, 0x00, 0x80, 0xE7, 0xE7},
    {0xE7, 0xE7, 0x81, 0x00, 0x00, 0x81, 0xE7, 0xE7}, {0xE7, 0xE7, 0xC1, 0x00, 0x00, 0x81, 0xE7, 0xE7},
    {0xE7, 0xE7, 0xC3, 0x00, 0x00, 0x81, 0xE7, 0xE7}, {0xE7, 0xE7, 0xC3, 0x00, 0x00, 0xC1, 0xE7, 0xE7},
    {0xE7, 0xE7, 0xC3, 0x00, 0x00, 0xC3, 0xE7, 0xE7}, {0xF7, 0xE7, 0xC3, 0x00, 0x00, 0xC3, 0xE7, 0xE7},
    {0xF7, 0xE7, 0xC3, 0x01, 0x00, 0xC3, 0xE7, 0xE7}, {0xF7, 0xE7, 0xC3, 0x01, 0x00, 0xC3, 0xE7, 0xEF},
    {0xF7, 0xE7, 0xC3, 0x01, 0x80, 0xC3, 0xE7, 0xEF}, {0xFF, 0xE7, 0xC3, 0x01, 0x80, 0xC3, 0xE7, 0xEF},
    {0xFF, 0xE7, 0xC3, 0x01, 0x81, 0xC3, 0xE7, 0xEF}, {0xFF, 0xE7, 0xC3, 0x01, 0x81, 0xC3, 0xE7, 0xFF},
    {0xFF, 0xE7, 0xC3, 0x81, 0x81, 0xC3, 0xE7, 0xFF}, {0xFF, 0xF7, 0xC3, 0x81, 0x81, 0xC3, 0xE7, 0xFF},
    {0xFF, 0xF7, 0xC3, 0x83, 0x81, 0xC3, 0xE7, 0xFF}, {0xFF, 0xF7, 0xC3, 0x83, 0x81, 0xC3, 0xEF, 0xFF},
    {0xFF, 0xF7, 0xC3, 0x83, 0xC1, 0xC3, 0xEF, 0xFF}, {0xFF, 0xFF, 0xC3, 0x83, 0xC1, 0xC3, 0xEF, 0xFF},
    {0xFF, 0xFF, 0xC3, 0x83, 0xC3, 0xC3, 0xEF, 0xFF}, {0xFF, 0xFF, 0xC3, 0x83, 0xC3, 0xC3, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xC3, 0xC3, 0xC3, 0xC3, 0xFF, 0xFF}, {0xFF, 0xFF, 0xC3, 0xD3, 0xC3, 0xC3, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xC3, 0xD3, 0xCB, 0xC3, 0xFF, 0xFF}, {0xFF, 0xFF, 0xC3, 0xD3, 0xCB, 0xE3, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xC7, 0xD3, 0xCB, 0xE3, 0xFF, 0xFF}, {0xFF, 0xFF, 0xE7, 0xD3, 0xCB, 0xE3, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xE7, 0xD7, 0xCB, 0xE3, 0xFF, 0xFF}, {0xFF, 0xFF, 0xEF, 0xD7, 0xCB, 0xE3, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xEF, 0xD7, 0xCB, 0xEB, 0xFF, 0xFF}, {0xFF, 0xFF, 0xEF, 0xD7, 0xEB, 0xEB, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xEF, 0xF7, 0xEB, 0xEB, 0xFF, 0xFF}, {0xFF, 0xFF, 0xEF, 0xF7, 0xFB, 0xEB, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xEF, 0xFF, 0xFB, 0xEB, 0xFF, 0xFF}, {0xFF, 0xFF, 0xEF, 0xFF, 0xFB, 0xEF, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

// The inked bits of a cell row drawn as text, leftmost dot first.
uint8_t Inked(const char* row) {
    uint8_t bits = 0;
    for (const char* c = row; *c; ++c) bits = uint8_t(bits << 1 | (*c == '#'));
    return bits;
}

struct LevelPage {
    int quality;  // 0, 1, 2: 75, 150, 300 dpi
    int levels;
    int lumaStep;  // luminance of level L: L x lumaStep
};
const LevelPage kLevelPages[] = {{0, 5, 52}, {1, 16, 16}, {2, 64, 4}};

// Column x's element i (pixel (x, 199 - i)) has the level (i + x) mod levels,
// so every level lands in every position of a byte and the columns differ.
int LevelAt(const LevelPage& p, int x, int i) { return (i + x) % p.levels; }

// The data bytes of raster row r of column x, from the tables above and the
// byte layout of each quality.
Bytes ExpectedRow(const LevelPage& p, int x, int r) {
    Bytes row;
    if (p.quality == 0) {
        for (int k = 0; k < 50; ++k) {
            uint8_t b = 0;
            for (int e = 0; e < 4; ++e) b = uint8_t(b << 2 | Inked(kCells75[LevelAt(p, x, 4 * k + e)][r]));
            row.push_back(b);
        }
    } else if (p.quality == 1) {
        for (int k = 0; k < 100; ++k)
            row.push_back(uint8_t(Inked(kCells150[LevelAt(p, x, 2 * k)][r]) << 4 |
                                  Inked(kCells150[LevelAt(p, x, 2 * k + 1)][r])));
    } else {
        uint8_t source[200];
        for (int k = 0; k < 200; ++k) source[k] = uint8_t(~kWhite300[LevelAt(p, x, k)][r]);
        // Each group of six bytes, its last one twice: 7 bytes for 6, 233 sent.
        for (int t = 0; t < 233; ++t) {
            const int g = t / 7, i = t % 7;
            row.push_back(source[6 * g + (i == 6 ? 5 : i)]);
        }
    }
    return row;
}

}  // namespace

// Every grey level of every quality, in every position of a raster byte and in
// every column: the whole page, byte for byte, against the dither tables.
TEST(LaserJet, EveryLevelOfEveryQualityByteForByte) {
    for (const LevelPage& p : kLevelPages) {
        const Quality& q = kQualities[p.quality];
        SCOPED_TRACE(q.key);
        PrintRun r = RunPrint(PrintKeys(q) + kQuit, [&p] {
            uint8_t* v = canvas::Canvas();
            for (int x = 0; x < 320; ++x)
                for (int i = 0; i < 200; ++i) v[(199 - i) * 320 + x] = uint8_t(1 + LevelAt(p, x, i));
            for (int level = 0; level < p.levels; ++level)
                canvas::WorkingPalette->entry[1 + level].luminance = uint8_t(level * p.lumaStep);
        });
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        const std::string resolution[] = {"*t75R\x1b&a12C", "*t150R\x1b&a12C", "*t300R\x1b&a8C"};
        std::string page = "\x1b" "E\x1b" + resolution[p.quality] + "\x1b*r1A\n\r\n\n\r\n";
        const int cellRows[] = {2, 4, 8};
        for (int x = 0; x < 320; ++x)
            for (int row = 0; row < cellRows[p.quality]; ++row) {
                page += q.command;
                const Bytes data = ExpectedRow(p, x, row);
                page.append(data.begin(), data.end());
            }
        page += "\x0c\r\n";
        ASSERT_EQ(r.lpt1.size(), page.size());
        size_t first = 0;
        while (first < page.size() && uint8_t(page[first]) == r.lpt1[first]) ++first;
        EXPECT_EQ(first, page.size()) << "first difference at byte " << first;
        EXPECT_EQ(r.after, r.before);
    }
}
