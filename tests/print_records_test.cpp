// Each record of the committed PRINTER.DAT prints a picture holding every
// colour 0..15 in every dot column of the shade patterns, through simple_prinT
// and the whole main loop, with both shade tables: the whole stream against a
// model of the passes written from their description, with the shade tables
// and the records' escape sequences copied in here (not taken from the code).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/print_support.h"

using namespace printtest;

namespace {

using Shades = uint8_t[16][8];

// Colour 0 prints nothing, colour 15 solid.
const Shades kShadeA = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10},
    {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00}, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44},
    {0x99, 0x44, 0x99, 0x44, 0x99, 0x44, 0x99, 0x44}, {0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44},
    {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F}, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, {0x11, 0x11, 0x11, 0xFF, 0x11, 0x11, 0x11, 0xFF},
    {0x81, 0x42, 0x24, 0xFF, 0x18, 0x24, 0x42, 0xFF}, {0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11},
    {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
// The white background: colour 0 solid, colour 15 nothing.
const Shades kShadeB = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55},
    {0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE}, {0x81, 0x42, 0x24, 0xFF, 0x18, 0x24, 0x42, 0x81},
    {0x11, 0x11, 0x11, 0xFF, 0x11, 0x11, 0x11, 0xFF}, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, {0x99, 0x44, 0x99, 0x44, 0x99, 0x44, 0x99, 0x44},
    {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}, {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},
    {0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

// The picture: a wedge of every colour in the top left, wider further down
// (so a band reaches further right than the one above it), each colour meeting
// every dot column mod 8 and every pin; colour `rest` elsewhere.
uint8_t Pixel(int x, int y, uint8_t rest) {
    return x < 40 + 2 * y && y < 60 ? uint8_t((x * 7 + y * 3 + x / 8) % 16) : rest;
}

// a x b / c, halves up.
int32_t ScaleDiv(int32_t a, int32_t b, int32_t c) {
    const int32_t p = a * b, q = p / c, r = p % c;
    return 2 * r + 1 > c ? q + 1 : q;
}
constexpr int32_t kHScale = 1000, kVScale = 2400;  // scale 1.0: 1 dot across, 2.4 down
int PixelRow(int e) { return ScaleDiv(e, 1000, kVScale); }

// The pixel window printed.
struct Window {
    int x1 = 0, y1 = 0, x2 = 319, y2 = 199;
};

struct Model {
    const Shades& shade;
    uint8_t rest;
    Window w;
    int Colour(int x, int y) const { return Pixel(x, y, rest); }
    // From x2 leftwards while the colour is c and the column is above x1.
    int TrimRow(int y, int c) const {
        int col = w.x2;
        while (Colour(col, y) == c && col > w.x1) --col;
        return col;
    }
    int TrimBand(int p1, int p2) const {
        int best = w.x1;
        for (int y = p1; y <= p2; ++y) {
            const int r = ScaleDiv(y, kVScale, 1000) % 8;
            const int c = Colour(w.x2, y);
            if (shade[c][r] != 0) {
                best = w.x2;
                break;
            }
            best = std::max(best, TrimRow(y, c));
        }
        return best < w.x2 ? best + 1 : best;
    }
    int Dx1() const { return ScaleDiv(w.x1, kHScale, 1000); }

    // Bands of `pins` dot rows, one graphics byte a column for every 8 pins;
    // `open` the band command before the column count word.
    std::string DotMatrix(int pins, const std::string& open) const {
        const int dy1 = ScaleDiv(w.y1, kVScale, 1000), dy2 = ScaleDiv(w.y2, kVScale, 1000);
        std::string out;
        for (int f = dy1; f <= dy2; f += pins) {
            const int p1 = PixelRow(f), p2 = std::min(PixelRow(f + pins - 1), w.y2);
            const int end = ScaleDiv(TrimBand(p1, p2), kHScale, 1000);
            const int columns = end - Dx1() + 1;
            out += open;
            out += char(columns & 0xFF);
            out += char(columns >> 8);
            for (int d = Dx1(); d <= end; ++d) {
                const int x = ScaleDiv(d, 1000, kHScale), r = d % 8;
                uint8_t bits = 0, mask = 0x80;
                for (int j = 0; j < pins; ++j) {
                    const int y = PixelRow(f + j);
                    if (y <= w.y2) bits |= shade[Colour(x, y)][r] & mask;
                    mask >>= 1;
                    if (mask == 0) {
                        out += char(bits);
                        bits = 0;
                        mask = 0x80;
                    }
                }
            }
            out += "\r\n";
        }
        return out;
    }

    // One raster row a dot row, cut after the last pixel that prints.
    std::string RasterRows() const {
        const int dy1 = ScaleDiv(w.y1, kVScale, 1000), dy2 = ScaleDiv(w.y2, kVScale, 1000);
        std::string out;
        for (int e = dy1; e <= dy2; ++e) {
            const int y = PixelRow(e), r = e % 8;
            const int c = Colour(w.x2, y);
            const int last = shade[c][r] == 0 ? TrimRow(y, c) : w.x2;
            const int end = ScaleDiv(last, kHScale, 1000);
            out += "\x1b*b" + std::to_string((end - Dx1()) / 8 + 1) + "W";
            uint8_t bits = 0, mask = 0x80;
            for (int d = Dx1(); d <= end; ++d) {
                bits |= shade[Colour(ScaleDiv(d, 1000, kHScale), y)][r] & mask;
                mask >>= 1;
                if (mask == 0) {
                    out += char(bits);
                    bits = 0;
                    mask = 0x80;
                }
            }
            if ((end - Dx1() + 1) % 8 != 0) out += char(bits);
        }
        return out;
    }
};

const std::string kOpen = "key F\nkey T\nkey Enter\nwait 100\n";
std::string Target(char key) { return kOpen + "key " + std::string(1, key) + "\nkey Enter\nwait 100\n"; }

}  // namespace

TEST(PrinterRecords, EveryColourOfEveryRecordByteForByte) {
    struct Record {
        const char* name;
        std::string keys;
        std::string (*stream)(const Model&);
    };
    const Record records[] = {
        {"Dotmatrix", Target('D') + "wait 3000\n",
         [](const Model& m) { return "\x1b@\x1b\x33\x18" + m.DotMatrix(8, "\x1bK") + "\x1b\x32\x0c\x1b@"; }},
        {"Eps-24pin", Target('E') + "wait 3000\n",
         [](const Model& m) { return "\x1b@\x1b\x33\x18" + m.DotMatrix(24, "\x1b*\x27") + "\x1b\x32\x0c\x1b@"; }},
        {"Laserjet", Target('L') + "key y\nwait 3000\n",
         [](const Model& m) { return "\x1b" "E\x1b*t300R\x1b*r1A" + m.RasterRows() + "\x1b*rB\x0c\x1b" "E"; }},
    };
    struct Shading {
        const char* inverse;  // the answer to "Print with white background :"
        const Shades& table;
        uint8_t rest;         // the colour around the block
    };
    const Shading shadings[] = {{"n", kShadeA, 0}, {"y", kShadeB, 15}, {"y", kShadeB, 9}};
    // The whole screen, and a window dragged with the mouse that starts right of
    // column 0 and cuts into the wedge.
    const Window windows[] = {{}, {13, 5, 150, 71}};
    bool sawEof = false;
    for (const Window& w : windows)
    for (const Shading& s : shadings) {
        for (const Record& rec : records) {
            SCOPED_TRACE(std::string(rec.name) + " white background " + s.inverse + " around " +
                         std::to_string(s.rest) + " window from " + std::to_string(w.x1));
            const std::string inverse = Target('I') + "key " + s.inverse + "\nwait 100\n";
            const std::string window = w.x1 == 0 ? "" : Target('W') + "key y\nwait 100\nmove " + std::to_string(w.x1) +
                " " + std::to_string(w.y1) + "\npress left\nwait 30\nmove " + std::to_string(w.x2) + " " +
                std::to_string(w.y2) + "\nwait 30\nrelease left\nwait 100\n";
            PrintRun r = RunPrint(inverse + window + rec.keys + kQuit, [&s] {
                uint8_t* v = canvas::Canvas();
                for (int y = 0; y < 200; ++y)
                    for (int x = 0; x < 320; ++x) v[y * 320 + x] = Pixel(x, y, s.rest);
            }, "mouse on\n");
            ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
            const std::string expected = rec.stream(Model{s.table, s.rest, w});
            sawEof = sawEof || expected.find('\x1a') != std::string::npos;
            const std::string got(r.lpt1.begin(), r.lpt1.end());
            size_t first = 0;
            while (first < expected.size() && first < got.size() && expected[first] == got[first]) ++first;
            EXPECT_EQ(got.size(), expected.size());
            EXPECT_EQ(first, expected.size()) << "first difference at byte " << first;
            EXPECT_EQ(r.Count("message "), 0);
            EXPECT_EQ(r.after, r.before);
        }
    }
    // The streams carry the byte DOS would take as the end of a text file:
    // the port must be in raw mode for the rest to arrive.
    EXPECT_TRUE(sawEof);
}

// A capture the disk refuses: the print says so instead of passing for done.
TEST(PrinterRecords, RefusedWritesAreTold) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const std::string keys[] = {Target('D') + "wait 3000\n", Target('L') + "key y\nwait 3000\n"};
    for (const std::string& k : keys) {
        SCOPED_TRACE(k);
        PrintRun r = RunPrint(k + "key Enter\nwait 100\n" + kQuit, [] { FillCanvas(15); }, "",
                              [](testing_support::ScriptRun& w) {
                                  std::filesystem::create_symlink("/dev/full", w.Dir() / "lpt1.prn");
                              });
        ASSERT_EQ(r.outcome.status, 0) << r.outcome.error;
        EXPECT_TRUE(r.Has("message \"Printer error => File/Printer write error\""));
        EXPECT_EQ(r.after, r.before);
    }
}
