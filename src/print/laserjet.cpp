// LaserJet raster pages. Each canvas column x becomes a band of raster rows
// (2, 4 or 8), read bottom to top, so the picture lies a quarter turn
// clockwise on the page. Each canvas pixel is one dither cell of its grey
// level; a set bit in a PCL row byte is an inked dot, bit 7 the leftmost.
//
// PCL used: ESC E reset; ESC *t#R raster resolution; ESC &a#C cursor to
// column #; ESC *r1A start raster graphics at the cursor; ESC *b#W one raster
// row of # bytes; FF ejects the page.
#include "print/laserjet.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "print/print_menus.h"
#include "print/printer_library.h"
#include "ui/dialogs.h"

namespace print {

PrinterStream PrinterOut;

namespace {

constexpr uint8_t kEsc = 0x1B;

// Dither cells as printed: '#' inked, '.' white; rows top to bottom.
constexpr const char* kCell75[5][2] = {
    {"##", "##"}, {"#.", "##"}, {"#.", ".#"}, {"#.", ".."}, {"..", ".."}};

constexpr const char* kCell150[16][4] = {
    {"####", "####", "####", "####"}, {"####", "####", "####", "###."},
    {".###", "####", "####", "###."}, {".###", "####", "####", ".##."},
    {".##.", "####", "####", ".##."}, {".##.", "####", "####", ".#.."},
    {".#..", "####", "####", ".#.."}, {".#..", ".###", "####", ".#.."},
    {".#..", ".###", "###.", ".#.."}, {".#..", "..##", "###.", ".#.."},
    {".#..", "..##", "##..", ".#.."}, {".#..", "...#", "##..", ".#.."},
    {".#..", "...#", "#...", ".#.."}, {"....", "...#", "#...", ".#.."},
    {"....", "...#", "....", ".#.."}, {"....", "....", "....", "...."}};

// 300 dpi: white masks, bit 7 the leftmost dot, one byte per raster row.
constexpr uint8_t kWhite300[64][8] = {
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

// A cell row written with '.' for white as a white mask of `width` bits.
constexpr uint8_t WhiteMask(const char* row, int width) {
    uint8_t m = 0;
    for (int i = 0; i < width; ++i) m = uint8_t(m << 1 | (row[i] == '.' ? 1 : 0));
    return m;
}

struct Masks {
    uint8_t white75[5][2];
    uint8_t white150[16][4];
};

constexpr Masks BuildMasks() {
    Masks m{};
    for (int l = 0; l < 5; ++l)
        for (int r = 0; r < 2; ++r) m.white75[l][r] = WhiteMask(kCell75[l][r], 2);
    for (int l = 0; l < 16; ++l)
        for (int r = 0; r < 4; ++r) m.white150[l][r] = WhiteMask(kCell150[l][r], 4);
    return m;
}
constexpr Masks kMasks = BuildMasks();

// One page kind.
struct PageKind {
    const char* resolution;  // after ESC
    const char* column;      // after ESC
    int rowsPerColumn;
    int bytesPerRow;         // sent after the transfer command
    const char* count;
    void (*buildRow)(const uint8_t* levels, int r, uint8_t* row);
    uint8_t (*level)(uint8_t luminance);
};

void Row75(const uint8_t* levels, int r, uint8_t* row) {
    for (int k = 0; k < 50; ++k) {
        int white = 0;
        for (int j = 0; j < 4; ++j) white += kMasks.white75[levels[4 * k + j]][r] << (6 - 2 * j);
        row[k] = uint8_t(255 - white);
    }
}

void Row150(const uint8_t* levels, int r, uint8_t* row) {
    for (int k = 0; k < 100; ++k)
        row[k] = uint8_t(~(kMasks.white150[levels[2 * k]][r] << 4 | kMasks.white150[levels[2 * k + 1]][r]));
}

void Row300(const uint8_t* levels, int r, uint8_t* row) {
    uint8_t source[200];
    for (int k = 0; k < 200; ++k) source[k] = uint8_t(~kWhite300[levels[k]][r]);
    StretchRow300(source, row);
}

constexpr PageKind kPage75{"*t75R", "&a12C", 2, 50, "50", Row75, [](uint8_t l) { return uint8_t(l / 52); }};
constexpr PageKind kPage150{"*t150R", "&a12C", 4, 100, "100", Row150, [](uint8_t l) { return uint8_t(l >> 4); }};
constexpr PageKind kPage300{"*t300R", "&a8C", 8, kStretchedSent, "233", Row300,
                            [](uint8_t l) { return uint8_t(l >> 2); }};

// The state of one print: whether the printer refused the first byte, or a
// write after it failed.
struct LaserPrint {
    bool refused = false;
    bool writeFailed = false;
};
LaserPrint job;

bool Send(const void* bytes, size_t n) {
    if (!PrinterOut.open) return false;
    uint16_t done = 0;
    return machine::DosWrite(PrinterOut.handle, bytes, uint16_t(n), done) == 0 && done == n;
}

bool Send(std::string_view text) { return Send(text.data(), text.size()); }

void PrintPage(const PageKind& page) {
    job = LaserPrint{};
    const uint8_t esc = kEsc;
    // The first byte is the only status looked at: a refusal means no printer.
    if (!Send(&esc, 1)) {
        job.refused = true;
        return;
    }
    std::string header = "E";
    header += char(kEsc);
    header += page.resolution;
    header += char(kEsc);
    header += page.column;
    header += char(kEsc);
    header += "*r1A";
    header += "\n\r\n\n\r\n";
    if (!Send(header)) {
        job.writeFailed = true;
        return;
    }
    const uint8_t* canvas = canvas::Canvas();
    const canvas::Palette& palette = *canvas::WorkingPalette;
    const std::string command = std::string(1, char(kEsc)) + "*b" + page.count + "W";
    const size_t commandBytes = command.size();
    uint8_t transfer[16 + kStretchedBytes];
    std::memcpy(transfer, command.data(), commandBytes);
    uint8_t levels[200];
    const int16_t maxX = graph::GetMaxX();
    for (int16_t x = 0; x <= maxX; ++x) {
        for (int i = 0; i < 200; ++i)
            levels[i] = page.level(palette.entry[canvas[canvas::RowTable[199 - i] + x]].luminance);
        for (int r = 0; r < page.rowsPerColumn; ++r) {
            page.buildRow(levels, r, transfer + commandBytes);
            // One write a raster row: the transfer command and its bytes.
            if (!Send(transfer, commandBytes + size_t(page.bytesPerRow))) {
                job.writeFailed = true;
                return;
            }
            // A key ends the page here and stays for the main loop.
            if (machine::KeyPressed()) return;
        }
    }
    if (!Send("\x0C\r\n")) job.writeFailed = true;
}

}  // namespace

void OpenPrinterOut() {
    PrinterOut = PrinterStream{};
    if (machine::DosOpen("LPT1", machine::kOpenWrite, PrinterOut.handle) != 0) return;
    PrinterOut.open = true;
    machine::Registers regs;
    regs.ax = 0x4400;  // get device information
    regs.bx = PrinterOut.handle;
    machine::Intr(0x21, regs);
    regs.dx = uint16_t((regs.dx | 0x20) & 0x00FF);  // raw, high byte cleared
    regs.ax = 0x4401;  // set device information
    regs.bx = PrinterOut.handle;
    machine::Intr(0x21, regs);
}

void StretchRow300(const uint8_t* source, uint8_t* target) {
    std::memset(target, 0, kStretchedBytes);
    for (int g = 0; g <= 33; ++g) {
        for (int i = 0; i < 6; ++i)
            if (6 * g + i < 200) target[7 * g + i] = source[6 * g + i];
        target[7 * g + 6] = target[7 * g + 5];
    }
}

void PrintLaser75() { PrintPage(kPage75); }
void PrintLaser150() { PrintPage(kPage150); }
void PrintLaser300() { PrintPage(kPage300); }

void PrintLaserJet(int16_t quality) {
    if (quality < 1 || quality > 3) return;
    ClearMenusForPrint();
    if (quality == 1) PrintLaser75();
    else if (quality == 2) PrintLaser150();
    else PrintLaser300();
    devices::ShowPointer();
    // Nothing printed must not pass for a print: the user is told the printer's state.
    if (job.refused) ui::MessageBox("Printer error => " + (PrinterOut.open ? PortStateText("LPT1") : PrnErrorText(kPrnNotOpen)));
    if (job.writeFailed) ui::ShowMessage("LaserJet print stopped: write error.");
}

void LaserPrintCommand() {
    const int16_t item = RunPrintMenu(LaserQualityMenu);
    if (item <= 0) return;
    static constexpr const char* kQuestion[] = {"LaserJet print with 5 levels /75 dpi?",
                                                "LaserJet print with 16 levels /150 dpi?",
                                                "LaserJet print with 64 levels /300 dpi?"};
    if (item <= 3 && ui::AskYesNo(kQuestion[item - 1])) PrintLaserJet(item);
    EndPrintCommand();
}

}  // namespace print
