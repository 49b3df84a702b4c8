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

// The shape being drawn, as BeginShape set it: its video memory (looked up
// once a shape rather than once a pixel), colour and mode.
struct ShapePen {
    uint8_t* video = nullptr;
    uint8_t colour = 15;
    bool xorMode = false;
};
extern ShapePen gPen;

// A line in screen coordinates with the current style and thickness (or solid
// and thin), as PlotClipped would plot it pixel by pixel.
void StrokeAnyLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ClipRect& clip,
                   uint16_t pattern, bool thick);

// A thin solid line copied with both ends inside the window, so every step
// is: the same steps as StrokeAnyLine's, with nothing to check on the way
// (most strokes of text).
inline void StrokeInsideLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t adx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int32_t ady = y2 > y1 ? y2 - y1 : y1 - y2;
    int32_t a0, b0, b1, d, m, majorStride, minorStride;
    if (adx >= ady) {   // along x, from the left end
        if (x1 <= x2) { a0 = x1; b0 = y1; b1 = y2; } else { a0 = x2; b0 = y2; b1 = y1; }
        d = adx; m = ady; majorStride = 1; minorStride = kWidth;
    } else {            // along y, from the top end
        if (y1 <= y2) { a0 = y1; b0 = x1; b1 = x2; } else { a0 = y2; b0 = x2; b1 = x1; }
        d = ady; m = adx; majorStride = kWidth; minorStride = 1;
    }
    const int32_t minorStep = b1 >= b0 ? minorStride : -minorStride;
    const int32_t twoD = 2 * (d > 0 ? d : 1), twoM = 2 * m;
    int32_t at = a0 * majorStride + b0 * minorStride;
    int32_t rem = d;   // the minor offset at step i is floor((2 i m + d) / 2d)
    // Held here: a byte stored through the video pointer could be the pen's.
    uint8_t* const video = gPen.video;
    const uint8_t colour = gPen.colour;
    for (int32_t i = 0; i <= d; ++i) {
        video[at] = colour;
        at += majorStride;
        rem += twoM;
        if (rem >= twoD) { rem -= twoD; at += minorStep; }
    }
}

inline bool InsideClip(int32_t x, int32_t y, const ClipRect& clip) {
    return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}

inline void StrokeLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ClipRect& clip,
                       uint16_t pattern, bool thick) {
    if (!thick && pattern == 0xFFFF && !gPen.xorMode && InsideClip(x1, y1, clip) && InsideClip(x2, y2, clip))
        StrokeInsideLine(x1, y1, x2, y2);
    else
        StrokeAnyLine(x1, y1, x2, y2, clip, pattern, thick);
}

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
