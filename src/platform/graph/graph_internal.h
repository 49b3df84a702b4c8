// What the graphics library's source files share: its one state record and
// the pixel-level helpers every primitive is built on. Not for callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graph/graph.h"

namespace graph::detail {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPixels = kWidth * kHeight;

// A clipping window in screen coordinates, inclusive.
struct ClipRect { int32_t x1, y1, x2, y2; };

// Fixed-size records throughout, so the library's one global State needs no
// constructor or destructor at start-up.
constexpr size_t kDriverNameMax = 255;   // a longer name is cut

struct DriverSlot {
    uint8_t nameLength = 0;
    char name[kDriverNameMax + 1] = {};
    DetectFunc detect = nullptr;
    std::string_view Name() const { return {name, nameLength}; }
};

struct GlyphData {
    int8_t left = 0, right = 0;
    // Pairs of coordinates; kPenUp in the x slot lifts the pen. They lie in
    // the font's points block.
    const int8_t* points = nullptr;
    uint16_t pointCount = 0;
};
constexpr int8_t kPenUp = -128;
constexpr int kAsciiGlyphs = 96;         // from the space on
constexpr int kComposedFirst = 0x80;     // code page 437's letters and signs...
constexpr int kComposedRun = 0x26;       // ...up to A5h,
constexpr int kStandIn = 0xFE;           // and the small square shown for a letter it lacks
constexpr int kComposedCount = kComposedRun + 1;
constexpr int kCellVariants = kAsciiGlyphs + kComposedCount;

// The composed slot (from 0) of a character code, or -1 for none.
constexpr int ComposedIndex(unsigned char code) {
    if (code >= kComposedFirst && code < kComposedFirst + kComposedRun) return code - kComposedFirst;
    return code == kStandIn ? kComposedRun : -1;
}

struct FontData {
    bool tried = false;    // a load was attempted
    bool present = false;  // the file was found and held glyphs
    // 96 ASCII glyphs from the space, then the letters and signs of code
    // page 437 (80h-A5h, FEh) composed at load, then the variants of those that
    // the default font's 8 x 8 cell needs; a composed slot with no points
    // has no composition (no variant: the composed glyph fits the cell).
    GlyphData glyphs[kCellVariants + kComposedCount];
    int8_t* points = nullptr;   // heap block of every glyph's points; ResetFonts frees it
};

struct State {
    bool graphicsOn = false;
    int16_t result = grOk;
    DriverSlot drivers[10];
    int driverCount = 0;

    uint8_t color = 15;
    uint8_t bkColor = 0;
    int16_t writeMode = CopyPut;

    int16_t lineStyle = SolidLn;
    uint16_t linePattern = 0xFFFF;   // the bits in use, whatever the style
    uint16_t userLinePattern = 0xFFFF;
    int16_t thickness = NormWidth;

    int16_t fillStyle = SolidFill;
    uint8_t fillColor = 15;
    uint8_t userFill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    bool userFillSet = false;

    ViewPortType view{0, 0, kWidth - 1, kHeight - 1, true};
    int16_t cpX = 0, cpY = 0;

    int16_t font = DefaultFont;
    int16_t direction = HorizDir;
    uint16_t charSize = 1;
    int16_t horiz = LeftText;
    int16_t vert = TopText;
    uint16_t multX = 1, divX = 1, multY = 1, divY = 1;

    FontData fonts[5];   // index 1..4 used; 0 borrows another's glyphs
};

State& S();

uint8_t* Video();

// Viewport coordinates to screen coordinates.
inline int32_t ToScreenX(int32_t x) { return int32_t(S().view.x1) + x; }
inline int32_t ToScreenY(int32_t y) { return int32_t(S().view.y1) + y; }

// The window primitives are clipped to: the viewport when clipping is on,
// otherwise the screen.
ClipRect DrawClip();

// Drawing pixels: one shape at a time. In XOR mode a pixel is changed at most
// once a shape, so joints of polylines and the symmetric points of curves
// do not cancel out.
void BeginShape(bool xorMode);
void PlotClipped(int32_t x, int32_t y, const ClipRect& clip);

// A line in screen coordinates with the current style and thickness (or solid
// and thin), plotted through PlotClipped.
void StrokeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ClipRect& clip,
                uint16_t pattern, bool thick);

// A horizontal run of the current fill pattern, screen coordinates, clipped.
void FillSpan(int32_t y, int32_t xa, int32_t xb, const ClipRect& clip);

// Bits of row (0..7) of a fill pattern, bit 7 leftmost.
uint8_t FillPatternRow(int16_t style, int row);
// The 16-bit pattern of a line style.
uint16_t StylePattern(int16_t style);

constexpr int16_t kFirstUserDriver = 11;
constexpr uint16_t kAspectX = 8333, kAspectY = 10000;

// Text state that the core must reset.
void ResetFonts();

}  // namespace graph::detail
