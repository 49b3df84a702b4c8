// The circle, ellipse and arc tools: dragged from the centre with a cheap
// XOR polygon, drawn for good by the graphics library on release.
#include <cstdlib>

#include "devices/input.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/input_line.h"

namespace tools {

namespace {

inline int16_t Distance16(int16_t a, int16_t b) {
    return machine::Wrap16(std::abs(static_cast<int32_t>(a) - b));
}

void CircleBand(Point16 a, Point16 b) { CircleOutline(a.x, a.y, b.x, b.y); }

void EllipseBand(Point16 a, Point16 b) {
    PolyEllipse(a.x, a.y, Distance16(b.x, a.x), Distance16(b.y, a.y));
}

// The circle rubber band from pointA; leaves its radii in CircleRadii.
void DragCircle() {
    StartDrag();
    if (FollowDrag(CircleBand)) XorOutline(CircleBand, Points.pointA, Points.pointB);
}

}  // namespace

void CircleTool(int16_t kind) {
    BeginTool();
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            DragCircle();
            CommitShape(kind, Points.pointA, Tools.radiusX, Tools.radiusY, graph::CopyPut, false);
        }
        if (Cancelled()) return;
    }
}

void EllipseTool(int16_t kind) {
    BeginTool();
    int16_t rx = 0, ry = 0;
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            StartDrag();
            // The radii change only when the band moved.
            if (FollowDrag(EllipseBand)) {
                rx = Distance16(Points.pointB.x, Points.pointA.x);
                ry = Distance16(Points.pointB.y, Points.pointA.y);
                XorOutline(EllipseBand, Points.pointA, Points.pointB);
            }
            CommitShape(kind, Points.pointA, rx, ry, graph::CopyPut, false);
        }
        if (Cancelled()) return;
    }
}

void ArcTool() {
    BeginTool();
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            DragCircle();
            devices::WaitRelease(1);
            int16_t start = 0, end = 0;
            ui::AskIntegers("Enter starting angle: [0..360]:", "Enter ending   angle: [0..360]:",
                            "0", "90", start, end);
            if (start != 0 || end != 0) {
                const int16_t kind = shell::DrawState.filled ? kPie : kArc;
                CommitShape(kind, Points.pointA, start, end, graph::CopyPut, false);
            }
        }
        if (Cancelled()) return;
    }
}

}  // namespace tools
