// The drawing tools of the Draw and draw_C menus and the shape routines they
// share with the demo. Each tool runs as one command: it starts with BeginTool
// (tool_frame.h), loops on PollPointer and ends on CancelRequested.
#pragma once

#include <cstdint>
#include <string>

#include "devices/short_string.h"

namespace tools {

// Shape kinds, as the command dispatch passes them and CommitShape takes them.
constexpr int16_t kLine = 1;
constexpr int16_t kRectangle = 2;
constexpr int16_t kBrushStamp = 3;
constexpr int16_t kEllipse = 4;
constexpr int16_t kTriangle = 5;
constexpr int16_t kSpline = 6;
constexpr int16_t kBline = 7;
constexpr int16_t kArc = 9;
constexpr int16_t kPie = 10;
constexpr int16_t kSprayDab = 11;
constexpr int16_t kArrow = 13;
constexpr int16_t kWideLine = 14;
constexpr int16_t kTextStamp = 17;

struct Point16 { int16_t x, y; };

constexpr int kPolygonCapacity = 200;

struct ToolsState {
    int16_t radiusX, radiusY;                    // the last circle rubber band (circle, arc)
    Point16 polygonVertices[kPolygonCapacity];   // polygon tool and demo
    ui::ShortString textToolText;                // the text tool's last entry
    uint16_t xAsp, yAsp;                         // the library's aspect ratio pair
};
extern ToolsState Tools;

// Start values; reads the aspect ratio from the graphics library, so call it
// after the graphics mode is set.
void InitTools();

// ---- menu entries (Draw)
void FreehandTool();
void LineTool(int16_t kind);          // kLine, kArrow, kWideLine
void RectangleTool(int16_t kind);     // kRectangle
void ThreePointTool(int16_t kind);    // kTriangle, kSpline, kBline
void SprayTool();
void BrushTool();
void FloodTool();
void DupAreaTool();
void PyramidTool();
void PolygonTool();
void DupPointTool();

// ---- menu entries (draw_C)
void CircleTool(int16_t kind);        // kEllipse
void EllipseTool(int16_t kind);       // kEllipse
void ArcTool();
void TextTool();

// ---- shapes
// Draws one shape for good with the drawing settings (see commit_shape.cpp).
void CommitShape(int16_t kind, Point16& anchor, int16_t b, int16_t c, int16_t writeMode,
                 bool advanceAnchor);
void SprayDab(int16_t x, int16_t y);
void BrushStamp(int16_t x, int16_t y);
// Whatever is left of a rubber band stays as it is and is no longer taken off
// by a rescue of the picture: drawn over by a commit, or left by a command.
void ForgetBand();
// Scan-line flood fill on the canvas bytes; never allocates, never gives up.
void SeedFill(int16_t x, int16_t y, uint8_t newColour);
// Room for every segment one fill can push on a 320 x 200 canvas (see seed_fill.cpp).
constexpr int kFillStackCapacity = 64000 + 2;
// The most segments the last SeedFill held at once.
int SeedFillPeakDepth();
// The widest vector instructions the fill may use: 256 (as wide as the
// processor has, set by InitTools), 128 or 0 (plain loops); same pixels.
void SeedFillVectorBits(int bits);

void PolyEllipse(int16_t cx, int16_t cy, int16_t rx, int16_t ry);
void CircleOutline(int16_t ax, int16_t ay, int16_t bx, int16_t by);
void BezierCurve(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

double Direction(int32_t dy, int32_t dx);
void RotatePoint(Point16& point, Point16 origin, double angle);
void ArrowShape(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind);
// The eight outline points ArrowShape fills, already turned; for tests and the demo.
void ArrowOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind, Point16 out[8]);

void RestoreTextDefaults();

}  // namespace tools
