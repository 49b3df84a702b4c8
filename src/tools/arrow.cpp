// Arrows and wide lines: an eight-point outline built upright from the start
// point and turned onto the drag.
#include <cmath>
#include <numbers>

#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tools.h"

namespace tools {

namespace {
constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double kPi = std::numbers::pi;
}  // namespace

// atan covers only the right half-plane, so a negative dx is turned by half a circle, with the
// sign that keeps the result within -pi..pi: dy = 1, dx = -1 gives -pi/4 + pi = 3pi/4. Two zeros
// give +pi/2, which leaves the figure of a zero-length drag unturned.
double Direction(int32_t dy, int32_t dx) {
    if (dx == 0) return dy < 0 ? -kHalfPi : kHalfPi;
    if (dy == 0) return dx < 0 ? kPi : 0.0;
    const double a = std::atan(static_cast<double>(dy) / static_cast<double>(dx));
    if (dx < 0 && dy > 0) return a + kPi;
    if (dx < 0 && dy < 0) return a - kPi;
    return a;
}

// Goes through polar coordinates about origin. As y grows downwards, a positive angle turns
// clockwise on the screen.
void RotatePoint(Point16& point, Point16 origin, double angle) {
    if (angle == 0.0) return;
    const int32_t dx = static_cast<int32_t>(point.x) - origin.x;
    const int32_t dy = static_cast<int32_t>(point.y) - origin.y;
    const double radius = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    const double phi = Direction(dy, dx);
    point.x = machine::Wrap16(origin.x + RoundHalfAway(radius * std::cos(phi + angle)));
    point.y = machine::Wrap16(origin.y + RoundHalfAway(radius * std::sin(phi + angle)));
}

void ArrowOutline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind, Point16 out[8]) {
    const double theta = Direction(static_cast<int32_t>(y1) - y2, static_cast<int32_t>(x1) - x2);
    const double ddx = static_cast<double>(x2) - x1, ddy = static_cast<double>(y2) - y1;
    const int32_t length = static_cast<int32_t>(std::trunc(std::sqrt(ddx * ddx + ddy * ddy)));
    const int32_t w = shell::DrawState.arrowWidth;
    // Without a head, h2 is 0 and tip equals length, so points 3 to 5 coincide at the far end and
    // a plain bar is left.
    const int32_t head = kind == kArrow ? shell::DrawState.arrowSize : 0;
    const int32_t tip = head + length;
    const int32_t m = (head - w) / 2;  // C++ division truncates towards zero, as needed
    const int32_t h2 = head / 2;
    const int32_t x0 = x1 - w / 2;
    int32_t px[8], py[8];
    // Start (100, 100), length 20, width 4, head 12: m = 4, h2 = 6, x0 = 98, so x runs 98, 102,
    // 102, 106, 100, 94, 98, 98. The tip, at y = 68, lies a whole head beyond the drag's end at
    // 80.
    px[0] = x0;          py[0] = y1;
    px[1] = x0 + w;      py[1] = y1;
    px[2] = x0 + w;      py[2] = y1 - length;
    px[3] = px[2] + m;   py[3] = y1 - length;
    px[4] = px[3] - h2;  py[4] = y1 - tip;
    px[5] = px[4] - h2;  py[5] = y1 - length;
    px[6] = px[5] + m;   py[6] = y1 - length;
    px[7] = px[6];       py[7] = y1;
    const Point16 origin{x1, y1};
    for (int i = 0; i < 8; ++i) {
        out[i] = Point16{machine::Wrap16(px[i]), machine::Wrap16(py[i])};
        // theta looks back from the end to the start: an upward drag gives +pi/2 and needs no
        // turn, a drag to the right gives pi and a quarter turn.
        RotatePoint(out[i], origin, theta - kHalfPi);
    }
}

void ArrowShape(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t kind) {
    Point16 outline[8];
    ArrowOutline(x1, y1, x2, y2, kind, outline);
    graph::Line(x1, y1, x2, y2);
    graph::PointType poly[8];
    for (int i = 0; i < 8; ++i) poly[i] = graph::PointType{outline[i].x, outline[i].y};
    const uint16_t front = static_cast<uint16_t>(shell::DrawState.frontColour);
    graph::SetFillStyle(graph::SolidFill, front);
    graph::FillPoly(8, poly);
    graph::SetColor(front);
    graph::DrawPoly(8, poly);
    devices::WaitAllReleased();
}

}  // namespace tools
