// Drawing a shape for good with the drawing settings, and the strokes that
// CommitShape draws for the brush and the spray.
#include <utility>

#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tools.h"

namespace tools {

namespace {

// Widened before the sign change, so that -32768 becomes 32768, which still fits the unsigned
// result.
inline uint16_t Radius(int16_t r) {
    // A negative size means the same brush mirrored; the ellipse is symmetric.
    return static_cast<uint16_t>(r < 0 ? -static_cast<int32_t>(r) : r);
}

// The corners may come in either order, as a drag can run up or left; they are sorted in 32 bits,
// before wrapping could change which one is smaller.
void OrderedBar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    graph::Bar(machine::Wrap16(x1), machine::Wrap16(y1), machine::Wrap16(x2), machine::Wrap16(y2));
}

}  // namespace

// One random offset moves the whole pattern, a centre pixel with four more 5 away on the
// diagonals: at (100, 50) with offsets 3 and 7 the centre is (103, 57) and the others lie at x 98
// or 108, y 52 or 62.
void SprayDab(int16_t x, int16_t y) {
    machine::Randomize();  // from the time of day, for every dab
    const int32_t dx = machine::Random(10);
    const int32_t dy = machine::Random(10);
    const int32_t cx = x + dx, cy = y + dy;
    const uint16_t colour = static_cast<uint16_t>(shell::DrawState.frontColour);
    graph::PutPixel(machine::Wrap16(cx), machine::Wrap16(cy), colour);
    graph::PutPixel(machine::Wrap16(cx + 5), machine::Wrap16(cy + 5), colour);
    graph::PutPixel(machine::Wrap16(cx + 5), machine::Wrap16(cy - 5), colour);
    graph::PutPixel(machine::Wrap16(cx - 5), machine::Wrap16(cy + 5), colour);
    graph::PutPixel(machine::Wrap16(cx - 5), machine::Wrap16(cy - 5), colour);
}

// Shapes 0 and 2 hang up and to the left of the point for positive sizes, while 1 and 3 are
// centred on it and take the same sizes as radii, so they come out about twice as large. Other
// values draw nothing.
void BrushStamp(int16_t x, int16_t y) {
    const auto& ds = shell::DrawState;
    const int32_t w = ds.brushWidth, h = ds.brushHeight;
    switch (ds.brushShape) {
        case 0:
            graph::Rectangle(x, y, machine::Wrap16(x - w), machine::Wrap16(y - h));
            break;
        case 1:
            graph::Ellipse(x, y, 0, 360, Radius(ds.brushWidth), Radius(ds.brushHeight));
            break;
        case 2:
            OrderedBar(x, y, x - w, y - h);
            break;
        case 3:
            graph::FillEllipse(x, y, Radius(ds.brushWidth), Radius(ds.brushHeight));
            break;
        default:
            break;
    }
}

// What b and c mean depends on kind: an end point for lines, rectangles and arrows, radii for
// ellipses, angles for arcs and pies. The brush and the spray draw from anchor alone.
void CommitShape(int16_t kind, Point16& anchor, int16_t b, int16_t c, int16_t writeMode,
                 bool advanceAnchor) {
    ForgetBand();  // drawn over by the shape, what is left of a band is picture now
    // Held until the function returns, so callers must not hide the pointer around this call: the
    // software arrow does not nest.
    const devices::PointerHidden hidden;
    shell::ApplyDrawState();
    graph::SetWriteMode(writeMode);
    const bool filled = shell::DrawState.filled;
    switch (kind) {
        case kLine:
            graph::Line(anchor.x, anchor.y, b, c);
            break;
        case kRectangle:
            // The fill goes first so that the border stays visible on top of it.
            if (filled) OrderedBar(anchor.x, anchor.y, b, c);
            graph::Rectangle(anchor.x, anchor.y, b, c);
            break;
        case kBrushStamp:
            BrushStamp(anchor.x, anchor.y);
            break;
        case kEllipse:
            if (filled)
                graph::FillEllipse(anchor.x, anchor.y, Radius(b), Radius(c));
            else
                graph::Ellipse(anchor.x, anchor.y, 0, 360, Radius(b), Radius(c));
            break;
        case kArc:
        case kPie:
            // The angles take up b and c, so the radius comes from Tools.radiusX, which
            // CircleOutline set during the drag.
            if (filled)
                graph::PieSlice(anchor.x, anchor.y, b, c, Radius(Tools.radiusX));
            else
                graph::Arc(anchor.x, anchor.y, b, c, Radius(Tools.radiusX));
            break;
        case kSprayDab:
            SprayDab(anchor.x, anchor.y);
            break;
        case kArrow:
        case kWideLine:
            ArrowShape(anchor.x, anchor.y, b, c, kind);
            break;
        case kTextStamp:
            // The row comes from c, not from anchor.y.
            graph::OutTextXY(anchor.x, c, Tools.textToolText);
            break;
        default:
            break;
    }
    // Lets the next segment start where this one ended, as PolygonTool needs; it makes sense only
    // for kinds whose b and c are a point.
    if (advanceAnchor) anchor = Point16{b, c};
    shell::ResetLineStyle();
}

}  // namespace tools
