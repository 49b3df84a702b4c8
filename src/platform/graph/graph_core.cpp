// Set-up, state, pixels, lines, rectangles, bars and polylines.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/graph/graph.h"
#include "platform/graph/graph_internal.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace graph {
namespace detail {

namespace {
State gState;

// Per-pixel shape number: in XOR mode a pixel whose stamp equals the current
// shape has already been changed by this shape.
uint16_t gStamp[kPixels];
uint16_t gShape = 0;

constexpr uint16_t kStylePatterns[4] = {
    0xFFFF,  // solid
    0xCCCC,  // dotted: two on, two off
    0xFFCC,  // centre: long dash, short dash
    0xFF00,  // dashed
};
}  // namespace

State& S() { return gState; }

ShapePen gPen;

uint8_t* Video() { return machine::Segment(machine::kVideoSegment); }

ClipRect DrawClip() {
    const ViewPortType& v = gState.view;
    if (v.clip) return {v.x1, v.y1, v.x2, v.y2};
    return {0, 0, kWidth - 1, kHeight - 1};
}

void BeginShape(bool xorMode) {
    gPen.xorMode = xorMode;
    gPen.colour = gState.color;
    gPen.video = Video();
    if (!xorMode) return;
    if (++gShape == 0) {
        std::memset(gStamp, 0, sizeof gStamp);
        gShape = 1;
    }
}

namespace {

// One pixel of the shape, at index i of video memory.
template <bool kXor>
inline void PutDot(uint8_t* vram, int32_t i, uint8_t colour) {
    if constexpr (kXor) {
        if (gStamp[i] == gShape) return;
        gStamp[i] = gShape;
        vram[i] ^= colour;
    } else {
        vram[i] = colour;
    }
}

}  // namespace

void PlotClipped(int32_t x, int32_t y, const ClipRect& clip) {
    if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
    const int32_t i = y * kWidth + x;
    if (gPen.xorMode) PutDot<true>(gPen.video, i, gPen.colour);
    else PutDot<false>(gPen.video, i, gPen.colour);
}

namespace {

// n bytes of one colour in a row. The short runs of the toolkit's cells and
// of text are written with two overlapping stores instead of a memset call.
inline void FillRow(uint8_t* p, size_t n, uint8_t colour) {
    if (n > 16) {
        std::memset(p, colour, n);
    } else if (n >= 8) {
        const uint64_t eight = 0x0101010101010101ull * colour;
        std::memcpy(p, &eight, 8);
        std::memcpy(p + n - 8, &eight, 8);
    } else if (n >= 4) {
        const uint32_t four = 0x01010101u * colour;
        std::memcpy(p, &four, 4);
        std::memcpy(p + n - 4, &four, 4);
    } else {
        for (size_t i = 0; i < n; ++i) p[i] = colour;
    }
}

// One line's walk along its major axis, set up by StrokeAnyLine.
struct LineWalk {
    int64_t first, last;      // steps that can reach the window
    int64_t d;                // major length
    int64_t off, rem;         // minor offset at step first, and its remainder
    int64_t twoD, twoM;
    int32_t a0, b0, ms;       // start on the major and minor axes, minor direction
    int32_t mlo, mhi;         // minor clip range
    int32_t majorStride, minorStride;
    uint16_t pattern;
    bool swapped;
    int32_t w;                // pixels on each side of the centre (thick lines)
};

// A line along an axis: the same run of steps on each of its one or three
// rows (columns), a plain fill where nothing is skipped or combined.
template <bool kXor>
void WalkStraight(const LineWalk& L, bool solid) {
    uint8_t* const vram = gPen.video;
    const uint8_t colour = gPen.colour;
    const int32_t lo = int32_t(std::max<int64_t>(int64_t(L.b0) - L.w, L.mlo));
    const int32_t hi = int32_t(std::min<int64_t>(int64_t(L.b0) + L.w, L.mhi));
    const int32_t first = int32_t(L.first), last = int32_t(L.last);
    for (int32_t bk = lo; bk <= hi; ++bk) {
        const int32_t base = bk * L.minorStride + L.a0 * L.majorStride;
        if (!kXor && solid && L.majorStride == 1) {
            FillRow(vram + base + first, size_t(last - first + 1), colour);
            continue;
        }
        for (int32_t i = first; i <= last; ++i) {
            const int64_t step = L.swapped ? L.d - i : i;
            if (solid || ((L.pattern >> (15 - int(step & 15))) & 1)) PutDot<kXor>(vram, base + i * L.majorStride, colour);
        }
    }
}

template <bool kXor>
void WalkLine(LineWalk L) {
    uint8_t* const vram = gPen.video;
    const uint8_t colour = gPen.colour;
    const bool solid = L.pattern == 0xFFFF;
    if (L.twoM == 0) {
        WalkStraight<kXor>(L, solid);
        return;
    }
    for (int64_t i = L.first; i <= L.last; ++i) {
        const int64_t b = L.b0 + L.ms * L.off;
        // Once the line has left the minor range in its direction of travel
        // it never comes back.
        if ((L.ms > 0 && b - L.w > L.mhi) || (L.ms < 0 && b + L.w < L.mlo)) break;
        const int64_t step = L.swapped ? L.d - i : i;
        const bool on = solid || ((L.pattern >> (15 - int(step & 15))) & 1);
        if (on && b + L.w >= L.mlo && b - L.w <= L.mhi) {
            const int32_t along = int32_t(L.a0 + i) * L.majorStride;
            const int32_t lo = int32_t(std::max<int64_t>(b - L.w, L.mlo));
            const int32_t hi = int32_t(std::min<int64_t>(b + L.w, L.mhi));
            for (int32_t bk = lo; bk <= hi; ++bk) PutDot<kXor>(vram, along + bk * L.minorStride, colour);
        }
        L.rem += L.twoM;
        if (L.rem >= L.twoD) { L.rem -= L.twoD; ++L.off; }
    }
}

}  // namespace

// Lines are rasterised from their true end points whatever the clip, so a
// clipped line sets exactly the pixels of the unclipped one that lie inside;
// only the steps that can reach the window are visited.
void StrokeAnyLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ClipRect& clip,
                   uint16_t pattern, bool thick) {
    if (clip.x1 > clip.x2 || clip.y1 > clip.y2) return;
    const int64_t adx = x2 > x1 ? int64_t(x2) - x1 : int64_t(x1) - x2;
    const int64_t ady = y2 > y1 ? int64_t(y2) - y1 : int64_t(y1) - y2;
    const bool xMajor = adx >= ady;
    // Walk along the major axis in increasing order; the pattern still
    // starts at the first end point given.
    int32_t a0, b0, a1, b1;          // major, minor of start and end
    int32_t lo, hi;                  // major clip range
    LineWalk L;
    if (xMajor) {
        a0 = x1; b0 = y1; a1 = x2; b1 = y2;
        lo = clip.x1; hi = clip.x2; L.mlo = clip.y1; L.mhi = clip.y2;
        L.majorStride = 1; L.minorStride = kWidth;
    } else {
        a0 = y1; b0 = x1; a1 = y2; b1 = x2;
        lo = clip.y1; hi = clip.y2; L.mlo = clip.x1; L.mhi = clip.x2;
        L.majorStride = kWidth; L.minorStride = 1;
    }
    L.swapped = a1 < a0;
    if (L.swapped) { std::swap(a0, a1); std::swap(b0, b1); }
    L.d = int64_t(a1) - a0;
    const int64_t m = b1 > b0 ? int64_t(b1) - b0 : int64_t(b0) - b1;
    L.ms = b1 >= b0 ? 1 : -1;
    L.first = std::max<int64_t>(0, int64_t(lo) - a0);
    L.last = std::min<int64_t>(L.d, int64_t(hi) - a0);
    if (L.first > L.last) return;
    // Minor offset at step i: floor((2 i m + d) / 2d), kept incrementally;
    // at step 0 that is 0 with d left over, so most lines need no division.
    L.twoD = 2 * std::max<int64_t>(L.d, 1);
    L.twoM = 2 * m;
    if (L.d == 0 || L.first == 0) {
        L.off = 0;
        L.rem = L.d;
    } else {
        const int64_t num = 2 * L.first * m + L.d;
        L.off = num / L.twoD;
        L.rem = num % L.twoD;
    }
    L.a0 = a0;
    L.b0 = b0;
    L.pattern = pattern;
    L.w = thick ? 1 : 0;
    if (gPen.xorMode) WalkLine<true>(L);
    else WalkLine<false>(L);
}

namespace {

// Screen row y of the current fill pattern, all 320 pixels, in the fill and
// background colours.
void PatternLine(int32_t y, uint8_t* line) {
    const State& s = gState;
    const uint8_t bits = FillPatternRow(s.fillStyle, y & 7);
    for (int k = 0; k < 8; ++k) line[k] = ((bits >> (7 - k)) & 1) ? s.fillColor : s.bkColor;
    uint64_t eight;
    std::memcpy(&eight, line, 8);
    for (int k = 8; k < kWidth; k += 8) std::memcpy(line + k, &eight, 8);
}

}  // namespace

void FillSpan(int32_t y, int32_t xa, int32_t xb, const ClipRect& clip) {
    if (y < clip.y1 || y > clip.y2) return;
    if (xa > xb) std::swap(xa, xb);
    xa = std::max(xa, clip.x1);
    xb = std::min(xb, clip.x2);
    if (xa > xb) return;
    uint8_t* row = Video() + y * kWidth;
    const State& s = gState;
    if (s.fillStyle == SolidFill) {
        FillRow(row + xa, size_t(xb - xa + 1), s.fillColor);
        return;
    }
    if (s.fillStyle == EmptyFill) {
        FillRow(row + xa, size_t(xb - xa + 1), s.bkColor);
        return;
    }
    // One screen row of the pattern, then a plain copy of the run.
    uint8_t line[kWidth];
    PatternLine(y, line);
    std::memcpy(row + xa, line + xa, size_t(xb - xa + 1));
}

uint8_t FillPatternRow(int16_t style, int row) {
    // Patterns are aligned to the screen: row is y mod 8, bit 7 is x mod 8 = 0.
    static constexpr uint8_t kPatterns[12][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},                              // empty
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},      // solid
        {0xFF, 0xFF, 0, 0, 0, 0, 0, 0},                        // lines
        {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},      // light slashes
        {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},      // slashes
        {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},      // back slashes
        {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},      // light back slashes
        {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},      // hatch
        {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},      // cross hatch
        {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},      // interleave
        {0x80, 0, 0, 0, 0x08, 0, 0, 0},                        // wide dots
        {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0},                  // close dots
    };
    if (style == UserFill) return gState.userFill[row & 7];
    if (style < 0 || style > CloseDotFill) return 0xFF;
    return kPatterns[style][row & 7];
}

uint16_t StylePattern(int16_t style) {
    if (style == UserBitLn) return gState.userLinePattern;
    if (style < 0 || style > DashedLn) return 0xFFFF;
    return kStylePatterns[style];
}

}  // namespace detail

using namespace detail;

namespace {

void SetResult(int16_t code) { S().result = code; }

void LineScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    StrokeLine(x1, y1, x2, y2, DrawClip(), S().linePattern, S().thickness == ThickWidth);
}

void ResetState() {
    State& s = S();
    s.color = 15;
    s.bkColor = 0;
    s.writeMode = CopyPut;
    s.lineStyle = SolidLn;
    s.linePattern = 0xFFFF;
    s.userLinePattern = 0xFFFF;
    s.thickness = NormWidth;
    s.fillStyle = SolidFill;
    s.fillColor = 15;
    std::memset(s.userFill, 0xFF, sizeof s.userFill);
    s.userFillSet = false;
    s.view = {0, 0, kWidth - 1, kHeight - 1, true};
    s.cpX = s.cpY = 0;
    s.font = DefaultFont;
    s.direction = HorizDir;
    s.charSize = 1;
    s.horiz = LeftText;
    s.vert = TopText;
    s.multX = s.divX = s.multY = s.divY = 1;
}

}  // namespace

// ------------------------------------------------------------------ set-up

void InitGraphLibrary() {
    State& s = S();
    s.graphicsOn = false;
    s.result = grOk;
    for (auto& d : s.drivers) d = DriverSlot{};
    s.driverCount = 0;
    ResetState();
    ResetFonts();
}

int16_t InstallUserDriver(std::string_view name, DetectFunc detect) {
    State& s = S();
    for (int i = 0; i < s.driverCount; ++i) {
        if (s.drivers[i].Name() == name.substr(0, kDriverNameMax)) {
            s.drivers[i].detect = detect;
            return machine::Wrap16(kFirstUserDriver + i);
        }
    }
    if (s.driverCount >= int(std::size(s.drivers))) {
        SetResult(grError);
        return grError;
    }
    DriverSlot& slot = s.drivers[s.driverCount];
    slot = DriverSlot{};
    name = name.substr(0, kDriverNameMax);
    name.copy(slot.name, name.size());
    slot.nameLength = uint8_t(name.size());
    slot.detect = detect;
    return machine::Wrap16(kFirstUserDriver + s.driverCount++);
}

void DetectGraph(int16_t& driver, int16_t& mode) {
    driver = VGA;
    mode = 2;
}

void InitGraph(int16_t& driver, int16_t& mode, std::string_view /*path*/) {
    State& s = S();
    if (driver == Detect) {
        bool found = false;
        for (int i = 0; i < s.driverCount && !found; ++i) {
            if (!s.drivers[i].detect) continue;
            const int16_t m = s.drivers[i].detect();
            if (m >= 0) {
                driver = machine::Wrap16(kFirstUserDriver + i);
                mode = m;
                found = true;
            }
        }
        if (!found) DetectGraph(driver, mode);
    } else if (driver != VGA &&
               (driver < kFirstUserDriver || driver >= kFirstUserDriver + s.driverCount)) {
        SetResult(grNotDetected);
        driver = grNotDetected;
        return;
    }
    // Every driver draws the one 320 x 200 x 256 mode; its code is built in.
    machine::Registers r;
    r.ax = 0x0013;
    machine::Intr(0x10, r);
    s.graphicsOn = true;
    GraphDefaults();
    SetResult(grOk);
    // Without any font file no text can be drawn; say so once, plainly.
    if (!FontAvailable(DefaultFont))
        std::fprintf(stderr,
                     "chromapad: no font file found (rowmant.jhf, rowmans.jhf, futural.jhf or "
                     "gothiceng.jhf; install hershey-fonts-data or set CHROMAPAD_FONT_DIR)\n");
}

void CloseGraph() {
    State& s = S();
    if (!s.graphicsOn) return;
    s.graphicsOn = false;
    machine::Registers r;
    r.ax = 0x0003;
    machine::Intr(0x10, r);
}

int16_t GraphResult() {
    const int16_t r = S().result;
    S().result = grOk;
    return r;
}

int16_t GetMaxX() { return kWidth - 1; }
int16_t GetMaxY() { return kHeight - 1; }
uint16_t GetMaxColor() { return 255; }

void GetAspectRatio(uint16_t& xasp, uint16_t& yasp) {
    xasp = kAspectX;
    yasp = kAspectY;
}

// ------------------------------------------------------------------ state

void SetColor(uint16_t color) { S().color = uint8_t(color); }
uint16_t GetColor() { return S().color; }

void SetBkColor(uint16_t color) {
    if (color <= 15) S().bkColor = uint8_t(color);
}
uint16_t GetBkColor() { return S().bkColor; }

void SetWriteMode(int16_t mode) {
    if (mode == CopyPut || mode == XORPut) S().writeMode = mode;
    else SetResult(grError);
}

int16_t GetWriteMode() { return S().writeMode; }

void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness) {
    State& s = S();
    if (style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
        SetResult(grError);
        return;
    }
    s.lineStyle = machine::Wrap16(style);
    if (style == UserBitLn) s.userLinePattern = pattern;
    s.linePattern = StylePattern(s.lineStyle);
    s.thickness = machine::Wrap16(thickness);
}

void GetLineSettings(LineSettingsType& settings) {
    settings.lineStyle = S().lineStyle;
    settings.pattern = S().linePattern;
    settings.thickness = S().thickness;
}

void SetFillStyle(uint16_t pattern, uint16_t color) {
    if (pattern > CloseDotFill && !(pattern == UserFill && S().userFillSet)) {
        SetResult(grError);
        return;
    }
    S().fillStyle = machine::Wrap16(pattern);
    S().fillColor = uint8_t(color);
}

void SetFillPattern(const uint8_t pattern[8], uint16_t color) {
    State& s = S();
    if (!pattern) { SetResult(grError); return; }
    std::memcpy(s.userFill, pattern, 8);
    s.userFillSet = true;
    s.fillStyle = UserFill;
    s.fillColor = uint8_t(color);
}

void GetFillSettings(FillSettingsType& settings) {
    settings.pattern = S().fillStyle;
    settings.color = S().fillColor;
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
    if (x1 < 0 || y1 < 0 || x2 > kWidth - 1 || y2 > kHeight - 1 || x1 > x2 || y1 > y2) {
        SetResult(grError);
        return;
    }
    S().view = {x1, y1, x2, y2, clip};
    S().cpX = S().cpY = 0;
}

void GetViewSettings(ViewPortType& viewport) { viewport = S().view; }

void ClearViewPort() {
    const ViewPortType& v = S().view;
    uint8_t* vram = Video();
    for (int32_t y = v.y1; y <= v.y2; ++y)
        std::memset(vram + y * kWidth + v.x1, S().bkColor, size_t(v.x2 - v.x1 + 1));
    S().cpX = S().cpY = 0;
}

void ClearDevice() {
    std::memset(Video(), S().bkColor, kPixels);
    S().cpX = S().cpY = 0;
}

void SetActivePage(uint16_t page) {
    if (page != 0) SetResult(grError);
}

void SetVisualPage(uint16_t page) {
    if (page != 0) SetResult(grError);
}

void GraphDefaults() {
    ResetState();
}

// ------------------------------------------------------------------ drawing

void MoveTo(int16_t x, int16_t y) {
    S().cpX = x;
    S().cpY = y;
}

void MoveRel(int16_t dx, int16_t dy) {
    S().cpX = machine::Wrap16(S().cpX + dx);
    S().cpY = machine::Wrap16(S().cpY + dy);
}

int16_t GetX() { return S().cpX; }
int16_t GetY() { return S().cpY; }

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    BeginShape(S().writeMode == XORPut);
    LineScreen(ToScreenX(x1), ToScreenY(y1), ToScreenX(x2), ToScreenY(y2));
}

void LineTo(int16_t x, int16_t y) {
    Line(S().cpX, S().cpY, x, y);
    MoveTo(x, y);
}

void LineRel(int16_t dx, int16_t dy) {
    const int32_t x = int32_t(S().cpX) + dx, y = int32_t(S().cpY) + dy;
    BeginShape(S().writeMode == XORPut);
    LineScreen(ToScreenX(S().cpX), ToScreenY(S().cpY), ToScreenX(x), ToScreenY(y));
    MoveTo(machine::Wrap16(x), machine::Wrap16(y));
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    BeginShape(S().writeMode == XORPut);
    const int32_t l = ToScreenX(x1), t = ToScreenY(y1), r = ToScreenX(x2), b = ToScreenY(y2);
    LineScreen(l, t, r, t);
    LineScreen(r, t, r, b);
    LineScreen(r, b, l, b);
    LineScreen(l, b, l, t);
}

void DrawPoly(uint16_t count, const PointType* points) {
    if (count == 0 || !points) return;
    BeginShape(S().writeMode == XORPut);
    if (count == 1) {
        const int32_t x = ToScreenX(points[0].x), y = ToScreenY(points[0].y);
        LineScreen(x, y, x, y);
        return;
    }
    for (uint16_t i = 1; i < count; ++i)
        LineScreen(ToScreenX(points[i - 1].x), ToScreenY(points[i - 1].y),
                   ToScreenX(points[i].x), ToScreenY(points[i].y));
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    int32_t l = ToScreenX(x1), t = ToScreenY(y1), r = ToScreenX(x2), b = ToScreenY(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const ClipRect clip = DrawClip();
    t = std::max(t, clip.y1);
    b = std::min(b, clip.y2);
    l = std::max(l, clip.x1);
    r = std::min(r, clip.x2);
    if (t > b || l > r) return;
    const State& s = S();
    if ((s.fillStyle == SolidFill || s.fillStyle == EmptyFill) && l == 0 && r == kWidth - 1) {
        // Whole rows are one run of memory.
        std::memset(Video() + t * kWidth, s.fillStyle == SolidFill ? s.fillColor : s.bkColor,
                    size_t(b - t + 1) * kWidth);
        return;
    }
    if (s.fillStyle == SolidFill || s.fillStyle == EmptyFill) {
        uint8_t* vram = Video();
        const uint8_t colour = s.fillStyle == SolidFill ? s.fillColor : s.bkColor;
        for (int32_t y = t; y <= b; ++y) FillRow(vram + y * kWidth + l, size_t(r - l + 1), colour);
        return;
    }
    // The pattern's eight screen rows once, then plain copies.
    uint8_t lines[8][kWidth];
    for (int32_t y = t; y < t + 8 && y <= b; ++y) PatternLine(y, lines[y & 7]);
    uint8_t* vram = Video();
    for (int32_t y = t; y <= b; ++y)
        std::memcpy(vram + y * kWidth + l, lines[y & 7] + l, size_t(r - l + 1));
}

uint16_t GetPixel(int16_t x, int16_t y) {
    const int32_t sx = ToScreenX(x), sy = ToScreenY(y);
    if (sx < 0 || sx >= kWidth || sy < 0 || sy >= kHeight) return 0;
    return Video()[sy * kWidth + sx];
}

void PutPixel(int16_t x, int16_t y, uint16_t color) {
    const int32_t sx = ToScreenX(x), sy = ToScreenY(y);
    const ClipRect c = DrawClip();
    if (sx < c.x1 || sx > c.x2 || sy < c.y1 || sy > c.y2) return;
    Video()[sy * kWidth + sx] = uint8_t(color);
}

}  // namespace graph
