// The drag and floating-piece interface: the poll into the pointer state, the
// rubber-band drag and its outlines, the piece that floats under the pointer.
// The tool loops share it, and edit/ and print/ drag and float with it too.
#pragma once

#include <cstdint>

#include "devices/mouse.h"
#include "devices/pointer.h"
#include "tools/tools.h"

namespace tools {

// One PollPointer into PointerX, PointerY and MouseButtons.
inline void Poll() {
    int16_t count = 0;
    devices::PollPointer(devices::PointerX, devices::PointerY, count, devices::MouseButtons);
}

// The end test of the tool loops.
inline bool Cancelled() { return devices::CancelRequested(); }

inline Point16 Pointer() { return Point16{devices::PointerX, devices::PointerY}; }
inline int16_t ButtonState() { return devices::MouseButtons; }
inline bool SamePoint(Point16 a, Point16 b) { return a.x == b.x && a.y == b.y; }

// Rounds half away from zero.
int32_t RoundHalfAway(double v);

// A rubber band's outline from a to b; drawn twice in XOR it is gone again.
using Outline = void (*)(Point16 a, Point16 b);
// The start of a drag: pointA = pointB = the pointer, XOR write mode.
void StartDrag();
// While the state is 1, the band follows the pointer from pointA; on return
// pointB equals the pointer. True when the band moved at all.
bool FollowDrag(Outline outline);
// A box band's outline: the rectangle with corners a and b.
void RectangleOutline(Point16 a, Point16 b);
// Draws an XOR outline with the pointer out of the way.
void XorOutline(Outline outline, Point16 a, Point16 b);
// Takes a box band that FollowDrag left from a to b off the picture, with the
// one pixel at a that its first move also inverted: for drags that commit
// nothing over their band (dupArea, Cut and coPy).
void EraseBoxBand(Point16 a, Point16 b);

// A piece (a library image of w + 1 by h + 1 pixels) floating under the
// pointer from corner, with back (as large) holding what it covers: every
// left click leaves a copy, the right button or Esc ends with the piece gone.
// dupArea and paSte.
void FloatPiece(Point16 corner, int16_t w, int16_t h, void* piece, void* back);
// Puts piece (w + 1 by h + 1 pixels) at `at`, first keeping what it covers in
// back, which the caller puts back to take the piece away again.
void ShowPiece(Point16 at, int16_t w, int16_t h, const void* piece, void* back);

// The figures of ThreePointTool and PyramidTool, in the current write mode.
void DrawThreePointFigure(int16_t kind, Point16 a, Point16 b, Point16 c);
constexpr int16_t kPyramidFigure = 100;  // internal: the four apex lines of the pyramid

}  // namespace tools
