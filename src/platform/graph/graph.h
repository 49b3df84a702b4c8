// The BGI-style graphics library: one 320 x 200 x 256 mode drawn into the
// machine's video memory (segment A000h), with stroked fonts.
#pragma once

#include <cstdint>
#include <string_view>

namespace graph {

// Result codes (GraphResult).
constexpr int16_t grOk = 0;
constexpr int16_t grNotDetected = -2;
constexpr int16_t grFileNotFound = -3;
constexpr int16_t grFontNotFound = -8;
constexpr int16_t grInvalidFont = -13;
constexpr int16_t grError = -11;

constexpr int16_t Detect = 0;
constexpr int16_t VGA = 9;

// Fonts, directions, justification.
constexpr int16_t DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3, GothicFont = 4;
constexpr int16_t HorizDir = 0, VertDir = 1;
constexpr int16_t UserCharSize = 0;
constexpr int16_t LeftText = 0, CenterText = 1, RightText = 2;
constexpr int16_t BottomText = 0, TopText = 2;

// Line styles and thickness.
constexpr int16_t SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4;
constexpr int16_t NormWidth = 1, ThickWidth = 3;

// Fill patterns 0..11.
constexpr int16_t EmptyFill = 0, SolidFill = 1, LineFill = 2, LtSlashFill = 3, SlashFill = 4,
                  BkSlashFill = 5, LtBkSlashFill = 6, HatchFill = 7, XHatchFill = 8,
                  InterleaveFill = 9, WideDotFill = 10, CloseDotFill = 11, UserFill = 12;

// Write modes and PutImage operations.
constexpr int16_t CopyPut = 0, XORPut = 1, OrPut = 2, AndPut = 3, NotPut = 4;

struct PointType { int16_t x, y; };
struct ViewPortType { int16_t x1, y1, x2, y2; bool clip; };
struct LineSettingsType { int16_t lineStyle; uint16_t pattern; int16_t thickness; };
struct FillSettingsType { int16_t pattern; int16_t color; };
struct TextSettingsType { int16_t font, direction, charSize, horiz, vert; };

// ---- set-up
using DetectFunc = int16_t (*)();
int16_t InstallUserDriver(std::string_view name, DetectFunc detect);  // driver number or grError
// Detect (0) asks the installed drivers' detection routines in order and
// falls back to DetectGraph. Sets BIOS mode 13h and the default settings.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
void DetectGraph(int16_t& driver, int16_t& mode);
void CloseGraph();                     // back to text mode 3
int16_t GraphResult();                 // and resets it to grOk
int16_t GetMaxX();
int16_t GetMaxY();
uint16_t GetMaxColor();
void GetAspectRatio(uint16_t& xasp, uint16_t& yasp);
// Back to the state of a program that never called the library (tests, restart).
void InitGraphLibrary();

// ---- state
void SetColor(uint16_t color);
uint16_t GetColor();
void SetBkColor(uint16_t color);
uint16_t GetBkColor();
// XOR (1) applies to the outlines: lines, rectangles, polylines, circles,
// arcs, ellipses and the outlines of filled shapes; fills and text copy.
void SetWriteMode(int16_t mode);
int16_t GetWriteMode();
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
void GetLineSettings(LineSettingsType& settings);
void SetFillStyle(uint16_t pattern, uint16_t color);
void SetFillPattern(const uint8_t pattern[8], uint16_t color);
void GetFillSettings(FillSettingsType& settings);
void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
void GetViewSettings(ViewPortType& viewport);
void ClearViewPort();
void ClearDevice();
void SetActivePage(uint16_t page);
void SetVisualPage(uint16_t page);
void GraphDefaults();

// ---- drawing (viewport-relative, clipped)
void MoveTo(int16_t x, int16_t y);
void MoveRel(int16_t dx, int16_t dy);
void LineTo(int16_t x, int16_t y);
void LineRel(int16_t dx, int16_t dy);
int16_t GetX();
int16_t GetY();
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawPoly(uint16_t count, const PointType* points);
void Circle(int16_t x, int16_t y, uint16_t radius);
void Arc(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t radius);
void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius,
             uint16_t yRadius);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillPoly(uint16_t count, const PointType* points);
void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius);
void PieSlice(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t radius);
uint16_t GetPixel(int16_t x, int16_t y);
void PutPixel(int16_t x, int16_t y, uint16_t color);

// ---- images: a 4-byte header, then one byte a pixel. Coordinates are
// viewport-relative; GetImage stores off-screen pixels as 0 and PutImage
// clips to the viewport (the screen when clipping is off).
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // 0 above 16 bits
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer);
void PutImage(int16_t x, int16_t y, const void* buffer, int16_t op);

// ---- stroked text
// At 1:1 a capital of the triplex, sans serif and gothic fonts is 21 pixels
// high, of the small font 7; size n (1..10) multiplies that by n, size 0 uses
// SetUserCharSize. Font 0 is a fixed 8 x 8 cell font drawn with the small
// font's strokes. Vertical text is turned a quarter turn counter-clockwise.
// Justification along the text: start, middle or end at the point; across
// it: top puts the tops of the tallest glyphs there (descenders may reach a
// little past 1.5 TextHeights below at some sizes), centre centres the
// capitals, bottom puts the base line there (for vertical text left, centre,
// right do the same across it, its tops facing left). Text is always drawn
// solid in copy mode.
void SetTextStyle(int16_t font, int16_t direction, uint16_t charSize);
void SetUserCharSize(uint16_t multX, uint16_t divX, uint16_t multY, uint16_t divY);
// The ratios SetUserCharSize set last (so that a caller's can be put back).
void GetUserCharSize(uint16_t& multX, uint16_t& divX, uint16_t& multY, uint16_t& divY);
void SetTextJustify(int16_t horiz, int16_t vert);
void GetTextSettings(TextSettingsType& settings);
void OutText(std::string_view text);
void OutTextXY(int16_t x, int16_t y, std::string_view text);
uint16_t TextWidth(std::string_view text);
uint16_t TextHeight(std::string_view text);
// The rectangle (viewport coordinates, inclusive) of every pixel text drawn at
// (x, y) would set, clipping aside; false when it sets none.
bool TextExtent(int16_t x, int16_t y, std::string_view text, int16_t& x1, int16_t& y1, int16_t& x2, int16_t& y2);
// Whether text in this font can be drawn with its own glyphs (for font 0:
// with any glyphs at all); loads the font's file on first use. Start-up can
// use FontAvailable(DefaultFont) to say that no font file is present.
bool FontAvailable(int16_t font);

}  // namespace graph
