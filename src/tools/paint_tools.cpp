// Freehand, spray, brush and flood fill: tools that paint where the pointer goes.
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"

namespace tools {

void FreehandTool() {
    BeginTool();
    for (;;) {
        Poll();
        const Point16 p = Pointer();
        if (!SamePoint(p, Points.pointA)) {
            if (ButtonState() == 1)
                CommitShape(kLine, Points.pointA, p.x, p.y, graph::CopyPut, false);
            Points.pointA = p;
        }
        if (Cancelled()) return;
    }
}

namespace {

// Spray and brush: one stroke of kind at each new pointer position while the
// left button is held.
void StampTool(int16_t kind) {
    BeginTool();
    graph::SetWriteMode(graph::CopyPut);
    for (;;) {
        Poll();
        Point16 p = Pointer();
        if (!SamePoint(p, Points.pointA)) {
            if (ButtonState() == 1) CommitShape(kind, p, p.x, p.y, graph::CopyPut, false);
            Points.pointA = p;
        }
        if (Cancelled()) return;
    }
}

}  // namespace

void SprayTool() { StampTool(kSprayDab); }

void BrushTool() { StampTool(kBrushStamp); }

void FloodTool() {
    BeginTool();
    devices::WaitAllReleased();
    devices::ClearMouseButtons();
    for (;;) {
        Poll();
        Points.pointA = Pointer();
        if (ButtonState() == 1) {
            devices::WaitAllReleased();
            const devices::PointerHidden hidden;
            const auto& ds = shell::DrawState;
            graph::SetFillStyle(ds.fillPattern, static_cast<uint16_t>(ds.frontColour));
            SeedFill(Points.pointA.x, Points.pointA.y, static_cast<uint8_t>(ds.frontColour));
        }
        if (Cancelled()) return;
    }
}

void DupPointTool() {
    BeginTool();
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            const Point16 p = Pointer();
            // Hidden first: the software arrow's tip lies on that very pixel.
            {
                const devices::PointerHidden hidden;
                const uint16_t colour = graph::GetPixel(p.x, p.y);
                shell::DrawState.frontColour = machine::Wrap16(colour);
                graph::SetColor(colour);
            }
            // One pick per click, also when Enter stands for the button.
            devices::WaitAllReleased();
        }
        if (Cancelled()) return;
    }
}

}  // namespace tools
