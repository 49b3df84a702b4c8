// The three passes that turn a screen area into printer data: raster rows
// (kinds F, H, P), dot-matrix bands (any other kind but C) and colour planes
// (kind C). Each reads pixels through the registered reader, maps colours to
// dots with the shade table or the colour map and frames its output with the
// record's sequences 2 (start), 4 (before a band, row or plane), 5 (after it)
// and 3 (end).
#include "print/raster_passes.h"

#include <algorithm>

#include "platform/machine/wrap16.h"
#include "print/printer_library_internal.h"

namespace print {

const uint8_t ShadeTableA[16][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10},
    {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00}, {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44},
    {0x99, 0x44, 0x99, 0x44, 0x99, 0x44, 0x99, 0x44}, {0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44},
    {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F}, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, {0x11, 0x11, 0x11, 0xFF, 0x11, 0x11, 0x11, 0xFF},
    {0x81, 0x42, 0x24, 0xFF, 0x18, 0x24, 0x42, 0xFF}, {0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}, {0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11},
    {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

const uint8_t ShadeTableB[16][8] = {
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55},
    {0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11, 0xFF, 0x11}, {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE, 0x77, 0xEE}, {0x81, 0x42, 0x24, 0xFF, 0x18, 0x24, 0x42, 0x81},
    {0x11, 0x11, 0x11, 0xFF, 0x11, 0x11, 0x11, 0xFF}, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}, {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F},
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, {0x99, 0x44, 0x99, 0x44, 0x99, 0x44, 0x99, 0x44},
    {0x11, 0x44, 0x11, 0x44, 0x11, 0x44, 0x11, 0x44}, {0x11, 0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00},
    {0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};

namespace {

// The colour of a screen pixel as the tables take it: 0..15.
uint8_t Pixel(int32_t x, int32_t y) {
    const uint16_t c = Prn.reader(machine::Wrap16(x), machine::Wrap16(y));
    return c < 16 ? uint8_t(c) : Prn.nearest[c & 0xFF];
}

int32_t PixelColumn(int32_t d) { return ScaleDiv(d, 1000, Prn.hscale); }
int32_t PixelRow(int32_t e) { return ScaleDiv(e, 1000, Prn.vscale); }

uint8_t Advance(int32_t units) {
    const uint16_t feed = RecordWord(Prn.record, kFeedUnits);
    return uint8_t(feed != 0 && Prn.vres != 0 ? units * feed / Prn.vres : 1);
}

// Where the scan from x2 leftwards stops: the first column that is not c, or x1.
int32_t TrimRow(int32_t y, uint8_t c) {
    int32_t column = Prn.x2;
    while (Pixel(column, y) == c && column > Prn.x1) --column;
    return column;
}

// The last pixel column worth printing for the pixel rows p1..p2 of a band.
int32_t TrimBand(int32_t p1, int32_t p2) {
    int32_t best = Prn.x1;
    for (int32_t y = p1; y <= p2; ++y) {
        const int r = int(ScaleDiv(y, Prn.vscale, 1000) & 7);
        const uint8_t c = Pixel(Prn.x2, y);
        if (Prn.shade[c][r] != 0) {
            best = Prn.x2;
            break;
        }
        best = std::max(best, TrimRow(y, c));
    }
    if (best < Prn.x2) ++best;
    return best;
}

// Packs dots into graphics bytes of bitsPerByte dots, the first dot in the
// highest of them.
struct DotPacker {
    uint8_t first = uint8_t(1u << (Prn.record[kBitsPerByte] - 1));
    uint8_t bits = 0, mask = first;
    // The dot takes the pattern's bit at its place; true when a byte went out.
    bool Dot(uint8_t pattern) {
        bits |= pattern & mask;
        mask >>= 1;
        if (mask != 0) return false;
        PutGraphicsByte(bits);
        bits = 0;
        mask = first;
        return true;
    }
    // A row whose dots do not fill the last byte sends it, in its high bits.
    void EndRow(int32_t dots) {
        if (dots % Prn.record[kBitsPerByte] != 0) PutGraphicsByte(bits);
        bits = 0;
        mask = first;
    }
};

enum class BandEnd { Next, Stop, Failed };

// After a band or row: sequence 5, a printer error (12 or more) ends the pass
// at once, an abort leaves the loop, else Y and I move on.
BandEnd EndBand(uint8_t advance) {
    if (!RunSequence(5) || Prn.error >= kPrnNoPixelReader) return BandEnd::Failed;
    if (Prn.abortCheck && Prn.abortCheck(machine::Wrap16(Prn.I), machine::Wrap16(Prn.S)) != 0) return BandEnd::Stop;
    Prn.Y += advance;
    ++Prn.I;
    return BandEnd::Next;
}

}  // namespace

bool RasterRowPass() {
    const uint8_t bitsPerByte = Prn.record[kBitsPerByte];
    Prn.S = Prn.dy2 - Prn.dy1 + 1;
    Prn.I = 1;
    const uint8_t advance = Advance(1);
    const int32_t start = Prn.dx1;
    int32_t end = Prn.dx2;
    Prn.W = (end - start) / bitsPerByte + 1;
    if (!RunSequence(2)) return false;
    DotPacker packer;
    for (int32_t e = Prn.dy1; e <= Prn.dy2; ++e) {
        const int32_t y = PixelRow(e);
        const int r = int(e & 7);
        if (Prn.record[kKind] != 'F') {
            // A right part that prints nothing on this dot row is not sent.
            const uint8_t c = Pixel(Prn.x2, y);
            const int32_t last = Prn.shade[c][r] == 0 ? TrimRow(y, c) : Prn.x2;
            end = ScaleDiv(last, Prn.hscale, 1000);
            Prn.W = (end - start) / bitsPerByte + 1;
        }
        if (!RunSequence(4)) return false;
        for (int32_t d = start; d <= end; ++d) packer.Dot(Prn.shade[Pixel(PixelColumn(d), y)][r]);
        packer.EndRow(end - start + 1);
        const BandEnd next = EndBand(advance);
        if (next == BandEnd::Failed) return false;
        if (next == BandEnd::Stop) break;
    }
    return RunSequence(3);
}

bool DotMatrixPass() {
    const uint8_t bitsPerByte = Prn.record[kBitsPerByte];
    const int32_t bandHeight = Prn.record[kBandHeight];
    const int32_t columnBytes = Prn.bytesPerColumn + Prn.padBytes;
    Prn.S = (Prn.dy2 - Prn.dy1) / bandHeight + 1;
    Prn.I = 1;
    const uint8_t advance = Advance(bandHeight);
    const int32_t start = Prn.dx1;
    int32_t end = Prn.dx2;
    Prn.W = (end - start + 1) * columnBytes;
    if (!RunSequence(2)) return false;
    DotPacker packer;
    // The zero bytes the printer expects beyond the pins used; they bypass the
    // byte transform.
    auto pad = [](int& count) {
        if (Prn.padBytes == 0) return;
        if (++count % Prn.bytesPerColumn == 0)
            for (int k = 0; k < Prn.padBytes; ++k) PutByte(0);
    };
    for (int32_t f = Prn.dy1; f <= Prn.dy2; f += bandHeight) {
        const int32_t p1 = PixelRow(f);
        const int32_t p2 = std::min<int32_t>(PixelRow(f + bandHeight - 1), Prn.y2);
        end = ScaleDiv(TrimBand(p1, p2), Prn.hscale, 1000);
        Prn.W = (end - start + 1) * columnBytes;
        if (!RunSequence(4)) return false;
        for (int32_t d = start; d <= end; ++d) {
            const int32_t x = PixelColumn(d);
            const int r = int(d & 7);
            int count = 0;
            for (int32_t j = 0; j < bandHeight; ++j) {
                const int32_t y = PixelRow(f + j);
                if (packer.Dot(y <= Prn.y2 ? Prn.shade[Pixel(x, y)][r] : 0)) pad(count);
            }
            if (bandHeight % bitsPerByte != 0) {
                packer.EndRow(bandHeight);
                pad(count);
            }
        }
        const BandEnd next = EndBand(advance);
        if (next == BandEnd::Failed) return false;
        if (next == BandEnd::Stop) break;
    }
    return RunSequence(3);
}

bool ColourPlanePass() {
    const uint8_t bitsPerByte = Prn.record[kBitsPerByte];
    Prn.S = Prn.dy2 - Prn.dy1 + 1;
    Prn.I = 1;
    const uint8_t advance = Advance(1);
    const int32_t start = Prn.dx1, end = Prn.dx2;
    Prn.W = (end - start) / bitsPerByte + 1;
    if (!RunSequence(2)) return false;
    DotPacker packer;
    for (int32_t e = Prn.dy1; e <= Prn.dy2; ++e) {
        const int32_t y = PixelRow(e);
        for (int p = 0; p < Prn.planes; ++p) {
            if (!RunSequence(4)) return false;
            for (int32_t d = start; d <= end; ++d)
                packer.Dot(Prn.colourMap[Pixel(PixelColumn(d), y)] >> p & 1 ? 0xFF : 0x00);
            packer.EndRow(end - start + 1);
        }
        const BandEnd next = EndBand(advance);
        if (next == BandEnd::Failed) return false;
        if (next == BandEnd::Stop) break;
    }
    return RunSequence(3);
}

}  // namespace print
