// The rubber-band tools of the Draw menu: Line (and arrows, wide lines),
// Rectangle, the three-point figures, Pyramid and polyGon.
#include "canvas/overlay.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"

namespace tools {

namespace {

void LineOutline(Point16 a, Point16 b) { graph::Line(a.x, a.y, b.x, b.y); }

// The colour and line settings an XOR band or figure was drawn with: drawn
// again with them, it is gone.
struct XorPen {
    uint16_t colour = 0;
    graph::LineSettingsType lineSettings{};
};

XorPen PenNow() {
    XorPen pen;
    pen.colour = graph::GetColor();
    graph::GetLineSettings(pen.lineSettings);
    return pen;
}

// Runs draw in XOR with pen, the line settings in force kept.
template <typename Draw>
void DrawAgain(const XorPen& pen, Draw draw) {
    graph::LineSettingsType current{};
    graph::GetLineSettings(current);
    const graph::LineSettingsType& drawn = pen.lineSettings;
    graph::SetLineStyle(uint16_t(drawn.lineStyle), drawn.pattern, uint16_t(drawn.thickness));
    graph::SetWriteMode(graph::XORPut);
    graph::SetColor(pen.colour);
    draw();
    graph::SetLineStyle(uint16_t(current.lineStyle), current.pattern, uint16_t(current.thickness));
}

// The band as the screen shows it, from a drag's first move until it is
// erased or drawn over: outline(a, a) and outline(a, b) in XOR, or only the
// first once XorOutline took the band itself away. While it is up a rescue
// of the picture draws them again, which takes them off.
struct ShownBand {
    Outline outline = nullptr;  // no band shown
    Point16 a{0, 0}, b{0, 0};
    bool anchorOnly = false;
    XorPen pen;
};
ShownBand band;

void TakeOffBand(const void*) {
    DrawAgain(band.pen, [] {
        if (!band.anchorOnly) band.outline(band.a, band.b);
        band.outline(band.a, band.a);
    });
}

}  // namespace

void ForgetBand() {
    if (band.outline == nullptr) return;
    canvas::RemoveOverlay(&band);
    band.outline = nullptr;
}

void RectangleOutline(Point16 a, Point16 b) { graph::Rectangle(a.x, a.y, b.x, b.y); }

void XorOutline(Outline outline, Point16 a, Point16 b) {
    devices::PointerHidden hidden;
    graph::SetWriteMode(graph::XORPut);
    outline(a, b);
    // What the band's first move drew at a stays until the commit covers it.
    if (band.outline == outline && !band.anchorOnly && SamePoint(a, band.a) && SamePoint(b, band.b))
        band.anchorOnly = true;
    else
        ForgetBand();
}

namespace {

// The band's end to p: its outline drawn again in XOR is gone, the new one shows.
void MoveBand(Outline outline, Point16 p) {
    devices::PointerHidden hidden;
    graph::SetWriteMode(graph::XORPut);
    outline(Points.pointA, Points.pointB);
    outline(Points.pointA, p);
    Points.pointB = p;
    if (band.outline == nullptr) canvas::AddOverlay(TakeOffBand, &band);
    band = ShownBand{outline, Points.pointA, p, false, PenNow()};
}

}  // namespace

bool FollowDrag(Outline outline) {
    bool moved = false;
    do {
        Poll();
        const Point16 p = Pointer();
        if (!SamePoint(p, Points.pointB)) {
            MoveBand(outline, p);
            moved = true;
        }
    } while (ButtonState() == 1);
    return moved;
}

void EraseBoxBand(Point16 a, Point16 b) {
    devices::PointerHidden hidden;
    graph::SetWriteMode(graph::XORPut);
    graph::Rectangle(a.x, a.y, b.x, b.y);
    graph::Rectangle(a.x, a.y, a.x, a.y);
    ForgetBand();
}

void StartDrag() {
    Points.pointA = Points.pointB = Pointer();
    graph::SetWriteMode(graph::XORPut);
}

namespace {

// The one-drag protocol: each drag commits one shape of kind.
void OneDragTool(int16_t kind, Outline outline) {
    BeginTool();
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            StartDrag();
            FollowDrag(outline);
            const Point16 end = Pointer();
            // Also when the pointer never moved: the commit covers that pixel.
            XorOutline(outline, Points.pointA, end);
            CommitShape(kind, Points.pointA, end.x, end.y, graph::CopyPut, true);
        }
        if (Cancelled()) return;
    }
}

void XorFigure(int16_t kind, Point16 a, Point16 b, Point16 c) {
    graph::SetWriteMode(graph::XORPut);
    DrawThreePointFigure(kind, a, b, c);
}

// The figure that follows the third point, in XOR from pointA and pointB to
// c; a rescue of the picture draws it again, which takes it off.
struct ShownFigure {
    int16_t kind = 0;
    Point16 c{0, 0};
    XorPen pen;
};
ShownFigure figure;

void TakeOffFigure(const void*) {
    DrawAgain(figure.pen, [] { DrawThreePointFigure(figure.kind, Points.pointA, Points.pointB, figure.c); });
}

// The third point of a figure: follows the pointer from pointA until the next
// left press, then the figure is drawn for good. Right button and Esc are not
// looked at here.
void PlaceThirdPoint(int16_t kind) {
    Points.pointC = Points.pointA;
    {
        devices::PointerHidden hidden;
        XorFigure(kind, Points.pointA, Points.pointB, Points.pointC);
        figure = ShownFigure{kind, Points.pointC, PenNow()};
    }
    canvas::AddOverlay(TakeOffFigure, &figure);
    do Poll();
    while (ButtonState() & 1);
    do {
        Poll();
        const Point16 p = Pointer();
        if (!SamePoint(p, Points.pointC)) {
            devices::PointerHidden hidden;
            XorFigure(kind, Points.pointA, Points.pointB, Points.pointC);
            XorFigure(kind, Points.pointA, Points.pointB, p);
            Points.pointC = figure.c = p;
        }
    } while (ButtonState() != 1);
    {
        devices::PointerHidden hidden;
        XorFigure(kind, Points.pointA, Points.pointB, Points.pointC);
    }
    canvas::RemoveOverlay(&figure);
    ForgetBand();  // the figure drawn next covers what is left of the guide
    {
        devices::PointerHidden hidden;
        shell::ApplyDrawState();
        graph::SetWriteMode(graph::CopyPut);
        DrawThreePointFigure(kind, Points.pointA, Points.pointB, Points.pointC);
        shell::ResetLineStyle();
    }
    Points.pointB = Points.pointC = Points.pointA;
}

// The three-point protocol: a drag with the guide band fixes pointA and
// pointB, endDrag runs on its release, then the third point places figure.
void FigureTool(int16_t figure, Outline guide, void (*endDrag)()) {
    BeginTool();
    Points.pointB = Points.pointC = Points.pointA;
    for (;;) {
        Poll();
        if (ButtonState() == 1) {
            StartDrag();
            Points.pointC = Points.pointA;
            FollowDrag(guide);
            endDrag();
        } else if (!SamePoint(Points.pointB, Points.pointA)) {
            PlaceThirdPoint(figure);
        }
        if (Cancelled()) return;
    }
}

}  // namespace

void DrawThreePointFigure(int16_t kind, Point16 a, Point16 b, Point16 c) {
    switch (kind) {
        case kTriangle:  // two sides; the base a-b is a guide only
            graph::Line(a.x, a.y, c.x, c.y);
            graph::Line(b.x, b.y, c.x, c.y);
            break;
        case kSpline:
            BezierCurve(a.x, a.y, b.x, b.y, c.x, c.y);
            break;
        case kBline:
            BezierCurve(a.x, a.y, c.x, c.y, b.x, b.y);
            break;
        case kPyramidFigure:
            graph::Line(a.x, a.y, c.x, c.y);
            graph::Line(b.x, b.y, c.x, c.y);
            graph::Line(a.x, b.y, c.x, c.y);
            graph::Line(b.x, a.y, c.x, c.y);
            break;
        default:
            break;
    }
}

void LineTool(int16_t kind) { OneDragTool(kind, LineOutline); }

void RectangleTool(int16_t kind) { OneDragTool(kind, RectangleOutline); }

void ThreePointTool(int16_t kind) {
    FigureTool(kind, LineOutline, [] {
        // A guide of zero length showed nothing and leaves nothing.
        if (!SamePoint(Pointer(), Points.pointA)) XorOutline(LineOutline, Points.pointA, Pointer());
    });
}

void PyramidTool() {
    FigureTool(kPyramidFigure, RectangleOutline, [] {
        XorOutline(RectangleOutline, Points.pointA, Points.pointB);
        CommitShape(kRectangle, Points.pointA, Points.pointB.x, Points.pointB.y, graph::CopyPut,
                    false);
    });
}

void PolygonTool() {
    BeginTool();
    bool started = false;
    int n = 0;
    Point16* const v = Tools.polygonVertices;
    for (;;) {
        Poll();
        const Point16 p = Pointer();
        const bool down = ButtonState() == 1;
        if (down && !started) {
            v[0] = p;
            Points.pointA = Points.pointB = p;
            started = true;
        }
        if (!SamePoint(p, Points.pointB) && down && started) {
            MoveBand(LineOutline, p);
        } else if (!SamePoint(Points.pointB, Points.pointA) && started &&
                   SamePoint(p, Points.pointB) && !down) {
            XorOutline(LineOutline, Points.pointA, Points.pointB);
            ++n;
            v[n] = Points.pointB;
            CommitShape(kLine, Points.pointA, Points.pointB.x, Points.pointB.y, graph::CopyPut,
                        true);
            // The table is full: this fix closes the polygon as a right click would.
            if (n == kPolygonCapacity - 1) break;
        }
        if (Cancelled()) break;
    }
    if (!started) return;
    if (n < kPolygonCapacity - 1) {
        ++n;
        v[n] = Points.pointB;
    }
    Point16 first = v[0];
    CommitShape(kLine, first, Points.pointB.x, Points.pointB.y, graph::CopyPut, false);
    // Hidden after the commit, not around it: the software arrow is a toggle
    // and does not nest. Its show also leaves XOR on, so set copy again.
    devices::PointerHidden hidden;
    shell::ApplyDrawState();
    shell::ResetLineStyle();
    graph::SetWriteMode(graph::CopyPut);
    graph::PointType poly[kPolygonCapacity];
    for (int i = 0; i <= n; ++i) poly[i] = graph::PointType{v[i].x, v[i].y};
    graph::FillPoly(static_cast<uint16_t>(n + 1), poly);
}

}  // namespace tools
