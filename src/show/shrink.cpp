// "Shrink": every row, then every column, moved to its position divided by the
// factor, in increasing order, so no source is overwritten before it is read.
#include <cmath>

#include "canvas/canvas.h"
#include "canvas/palette.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "edit/area_transforms.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "show/cartoon.h"
#include "tools/tool_frame.h"
#include "ui/input_line.h"

namespace show {

namespace {

// position / factor to the nearest integer, halves away from zero, when that
// lies within 0..limit; factors below 1 (or negative) give targets off the
// canvas, which are skipped.
bool Target(int16_t position, double factor, int16_t limit, int16_t& target) {
    const double t = std::round(position / factor);
    if (!(t >= 0 && t <= limit)) return false;
    target = machine::Wrap16(t);
    return true;
}

// The first row or column the background covers: last / factor rounded, kept
// within 0..limit + 1 (limit + 1: nothing to cover).
int16_t NewExtent(int16_t last, double factor, int16_t limit) {
    const double e = std::round(last / factor);
    if (!(e >= 0)) return 0;
    if (e > limit + 1) return machine::Wrap16(limit + 1);
    return machine::Wrap16(e);
}

}  // namespace

void ShrinkScreen(double x, double y) {
    tools::BeginTool();
    if (!devices::DemoFlag) {
        const edit::ScaleFactorsRecord& s = edit::ScaleFactors;
        ui::AskReals("X shrink scale:", "Y shrink scale:", s.xText, s.yText, x, y);
    }
    if (x == 0 || y == 0) return;
    const devices::PointerHidden hidden;
    const int16_t maxX = graph::GetMaxX(), maxY = graph::GetMaxY();
    const int16_t lastColumn = machine::Wrap16(maxX - 1);  // column 319 takes no part
    const int16_t lastRow = maxY;
    for (int16_t r = 0; r <= lastRow; ++r) {
        int16_t to;
        if (!Target(r, y, maxY, to)) continue;
        graph::GetImage(0, r, lastColumn, r, canvas::RowBufferA);
        graph::PutImage(0, to, canvas::RowBufferA, graph::CopyPut);
    }
    const int16_t newHeight = NewExtent(lastRow, y, maxY);
    // Rows below the canvas hold nothing to move.
    const int16_t columnBottom = newHeight > maxY ? maxY : newHeight;
    for (int16_t c = 0; c <= lastColumn; ++c) {
        int16_t to;
        if (!Target(c, x, maxX, to)) continue;
        graph::GetImage(c, 0, c, columnBottom, canvas::RowBufferA);
        graph::PutImage(to, 0, canvas::RowBufferA, graph::CopyPut);
    }
    const int16_t newWidth = NewExtent(lastColumn, x, maxX);
    graph::SetFillStyle(graph::SolidFill, static_cast<uint16_t>(shell::DrawState.backColour));
    if (newHeight <= maxY) graph::Bar(0, newHeight, maxX, maxY);
    if (newWidth <= maxX) graph::Bar(newWidth, 0, maxX, maxY);
    if (devices::DemoFlag) machine::Delay(canvas::FrameDelay);
    graph::SetColor(static_cast<uint16_t>(shell::DrawState.frontColour));
    devices::WaitAllReleased();
}

}  // namespace show
