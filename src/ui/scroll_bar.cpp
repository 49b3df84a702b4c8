// Scroll bars. The vertical bar is the one written out; the horizontal bar is
// the same drawing with x and y exchanged, so every routine works on a Plane
// that maps its (across, along) coordinates to the screen.
#include "ui/scroll_bar.h"

#include <algorithm>

#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/toolkit_graphics.h"

namespace ui {

ScrollBarMetrics scrollMetrics;

namespace {

Rect Grow(const Rect& r, int16_t by) {
    return Rect{machine::Wrap16(r.x1 - by), machine::Wrap16(r.y1 - by), machine::Wrap16(r.x2 + by), machine::Wrap16(r.y2 + by)};
}

// x is across the bar, y along it; a horizontal bar exchanges them on screen.
struct Plane {
    bool horizontal;

    Rect Map(const Rect& r) const { return horizontal ? Rect{r.y1, r.x1, r.y2, r.x2} : r; }
    graph::PointType Map(int16_t x, int16_t y) const {
        return horizontal ? graph::PointType{y, x} : graph::PointType{x, y};
    }
    void Fill(const Rect& r, int16_t colour) const { FillRect(Map(r), colour); }
    void Frame(const Rect& r, int16_t colour) const { FrameRect(Map(r), colour); }
    void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour) const {
        graph::PointType a = Map(x1, y1), b = Map(x2, y2);
        graph::SetColor(static_cast<uint16_t>(colour));
        graph::Line(a.x, a.y, b.x, b.y);
    }
    // A filled polygon outlined in its own colour or another.
    void Poly(std::initializer_list<graph::PointType> corners, int16_t fill, int16_t outline) const {
        graph::PointType mapped[4];
        uint16_t n = 0;
        for (const graph::PointType& p : corners) mapped[n++] = Map(p.x, p.y);
        graph::SetFillStyle(graph::SolidFill, static_cast<uint16_t>(fill));
        graph::SetColor(static_cast<uint16_t>(outline));
        graph::FillPoly(n, mapped);
    }
    // The pointer along the bar, and putting it back at (x, y).
    int16_t PointerAlong() const { return horizontal ? devices::MouseX : devices::MouseY; }
    void PutPointer(int16_t x, int16_t y) const {
        graph::PointType p = Map(x, y);
        devices::SetMousePos(p.x, p.y);
    }
};

// The raised frame of width w around r: light top and left, dark right and bottom.
void Bevel(const Plane& p, const Rect& r, int16_t w, int16_t light, int16_t dark, int16_t outline) {
    if (outline < 0) outline = 0;
    const Rect o = Grow(r, w);
    p.Poly({{o.x1, o.y1}, {o.x2, o.y1}, {r.x2, r.y1}, {r.x1, r.y1}}, light, outline);
    p.Poly({{o.x1, o.y1}, {r.x1, r.y1}, {r.x1, r.y2}, {o.x1, o.y2}}, light, outline);
    p.Poly({{r.x2, r.y1}, {o.x2, o.y1}, {o.x2, o.y2}, {r.x2, r.y2}}, dark, outline);
    p.Poly({{r.x1, r.y2}, {r.x2, r.y2}, {o.x2, o.y2}, {o.x1, o.y2}}, dark, outline);
    p.Line(o.x1, o.y1, r.x1, r.y1, dark);
    p.Line(r.x2, r.y2, o.x2, o.y2, light);
}

void ThumbBevel(const Plane& p, const Rect& face) {
    Bevel(p, face, scrollMetrics.bevelWidth, 15, 0, 0);
}

// An arrow box with its bevelled inner square and the triangle pointing to
// the start of the bar (towardStart) or to its end.
void ArrowBox(const Plane& p, const Rect& box, bool towardStart) {
    const ScrollBarMetrics& m = scrollMetrics;
    p.Fill(box, m.arrowBoxColour);
    p.Frame(box, m.barFrameColour);
    const Rect a = Grow(box, machine::Wrap16(-m.bevelWidth));
    ThumbBevel(p, a);
    p.Frame(a, m.thumbFrame);
    const int16_t cx = machine::Wrap16((a.x1 + a.x2) / 2);
    if (towardStart) {
        p.Poly({{machine::Wrap16(a.x1 + 3), machine::Wrap16(a.y2 - 4)}, {cx, machine::Wrap16(a.y1 + 4)}, {machine::Wrap16(a.x2 - 3), machine::Wrap16(a.y2 - 4)}},
               m.arrowColour, m.arrowColour);
    } else {
        p.Poly({{machine::Wrap16(a.x1 + 3), machine::Wrap16(a.y1 + 4)}, {cx, machine::Wrap16(a.y2 - 4)}, {machine::Wrap16(a.x2 - 3), machine::Wrap16(a.y1 + 4)}},
               m.arrowColour, m.arrowColour);
    }
}

void EndBox(const Plane& p, const Rect& box) {
    p.Fill(box, scrollMetrics.arrowBoxColour);
    p.Frame(box, scrollMetrics.endBoxFrame);
}

// Track, arrows and end boxes in the plane's own coordinates; the bar's
// rectangles come back in screen coordinates.
bool DrawBar(const Plane& p, const Rect& screenBox, ScrollBar& bar, bool saveUnder, bool noEndBoxes) {
    const ScrollBarMetrics& m = scrollMetrics;
    const Rect box = p.Map(screenBox);  // the map is its own inverse
    const Rect track{machine::Wrap16(box.x2 + 1), machine::Wrap16(box.y1 + m.arrowLength), machine::Wrap16(box.x2 + m.barWidth + 1),
                     machine::Wrap16(box.y2 - m.arrowLength)};
    const Rect arrowA{track.x1, box.y1, track.x2, track.y1};
    const Rect arrowB{track.x1, track.y2, track.x2, box.y2};
    const Rect endA{track.x1, machine::Wrap16(box.y1 - m.barWidth - 1), track.x2, machine::Wrap16(box.y1 - 1)};
    const Rect endB{track.x1, machine::Wrap16(box.y2 + 1), track.x2, machine::Wrap16(box.y2 + m.barWidth + 1)};
    bar.track = p.Map(track);
    bar.arrowBoxA = p.Map(arrowA);
    bar.arrowBoxB = p.Map(arrowB);
    bar.endBoxA = noEndBoxes ? Rect{} : p.Map(endA);
    bar.endBoxB = noEndBoxes ? Rect{} : p.Map(endB);
    bar.thumb = Rect{};
    DrawGuard guard;
    if (saveUnder) {
        const Rect area = ScreenPart(p.Map(Grow(Rect{machine::Wrap16(box.x2 + 1), endA.y1, track.x2, endB.y2}, 1)));
        int16_t status = kAreaOk;
        if (area.x1 <= area.x2 && area.y1 <= area.y2) SaveArea(area, status);
        // Drawn without its saved area, the bar could never be taken off the picture.
        if (status != kAreaOk) return false;
    }
    RepaintTrack(bar.track);
    ArrowBox(p, arrowA, true);
    if (!noEndBoxes) EndBox(p, endA);
    ArrowBox(p, arrowB, false);
    if (!noEndBoxes) EndBox(p, endB);
    return true;
}

bool TouchesEnd(const Rect& track, const Rect& thumb) {
    return thumb.y1 <= track.y1 || thumb.y2 >= track.y2;
}

// The face of a thumb with its bevel and frames; with wholeFilled the thumb
// is filled and framed first, as after a drag.
void DrawThumb(const Plane& p, const Rect& track, const Rect& thumb, bool wholeFilled) {
    const ScrollBarMetrics& m = scrollMetrics;
    const int16_t face = TouchesEnd(track, thumb) ? m.thumbAtEndColour : m.thumbColour;
    if (wholeFilled) {
        p.Fill(thumb, face);
        p.Frame(thumb, m.thumbFrame);
    }
    // A thumb too short for the full bevel (a long list) gets a narrower one,
    // so that nothing is drawn outside it.
    const int16_t w = std::min<int16_t>({m.bevelWidth, machine::Wrap16((thumb.y2 - thumb.y1) / 2),
                                         machine::Wrap16((thumb.x2 - thumb.x1) / 2)});
    const Rect inner = Grow(thumb, machine::Wrap16(-w));
    p.Fill(inner, face);
    if (w > 0) Bevel(p, inner, w, 15, 0, 0);
    p.Frame(inner, m.thumbFrame);
}

void PlaceThumb(const Plane& p, const Rect& screenTrack, Rect& screenThumb, int16_t position, int16_t size) {
    if (size == 0) return;
    DrawGuard guard;
    const Rect track = p.Map(screenTrack);
    const int32_t length = track.y2 - track.y1;
    const int32_t thumbLength = int32_t{size} * length / 100;
    const int32_t top = int32_t{position} * length / 100 + track.y1;
    Rect thumb{machine::Wrap16(track.x1 + 1), machine::Wrap16(top), machine::Wrap16(track.x2 - 1), machine::Wrap16(top + thumbLength)};
    if (thumb.y2 > track.y2) {
        thumb.y1 = machine::Wrap16(thumb.y1 - (thumb.y2 - track.y2));
        thumb.y2 = track.y2;
    }
    if (thumb.y1 < track.y1) thumb.y1 = track.y1;
    DrawThumb(p, track, thumb, false);
    screenThumb = p.Map(thumb);
}

void XorOutline(const Plane& p, const Rect& r) {
    graph::SetWriteMode(graph::XORPut);
    p.Frame(r, scrollMetrics.thumbDragColour);
}

void DragThumb(const Plane& p, const Rect& screenTrack, Rect& screenThumb, int16_t& percent) {
    DrawGuard guard;
    const Rect track = p.Map(screenTrack);
    Rect thumb = p.Map(screenThumb);
    const int16_t half = machine::Wrap16((thumb.y2 - thumb.y1) / 2);
    const int16_t halfUp = machine::Wrap16(half + ((thumb.y2 - thumb.y1) % 2 != 0 ? 1 : 0));
    devices::ReadMouseState();
    if (devices::LeftButtonDown()) {
        RepaintTrack(screenTrack);
        XorOutline(p, thumb);
    }
    int16_t lastAlong = -32768;
    // A key typed meanwhile ends the drag where it is; it stays for the caller.
    while (devices::LeftButtonDown() && !machine::KeyPressed()) {
        const int16_t along = p.PointerAlong();
        if (along < track.y1 + half) {
            p.PutPointer(machine::Wrap16(track.x1 + 5), machine::Wrap16(track.y1 + half));
        } else if (along > track.y2 - halfUp) {
            p.PutPointer(machine::Wrap16(track.x1 + 5), machine::Wrap16(track.y2 - halfUp));
        } else if (along != lastAlong) {
            XorOutline(p, thumb);
            thumb.y1 = machine::Wrap16(along - half);
            thumb.y2 = machine::Wrap16(along + halfUp);
            XorOutline(p, thumb);
            lastAlong = along;
        }
        do {
            devices::ReadMouseState();
        } while (devices::LeftButtonDown() && p.PointerAlong() == lastAlong && !machine::KeyPressed());
    }
    const int32_t length = track.y2 - track.y1;
    percent = length > 0 ? machine::Wrap16(int32_t{thumb.y1 - track.y1} * 100 / length) : 0;
    graph::SetWriteMode(graph::CopyPut);
    RepaintTrack(screenTrack);
    DrawThumb(p, track, thumb, true);
    screenThumb = p.Map(thumb);
}

}  // namespace

void InitScrollBars() { scrollMetrics = ScrollBarMetrics{}; }

bool DrawVerticalBar(const Rect& box, ScrollBar& bar, bool saveUnder, bool noEndBoxes) {
    return DrawBar(Plane{false}, box, bar, saveUnder, noEndBoxes);
}

bool DrawHorizontalBar(const Rect& box, ScrollBar& bar, bool saveUnder, bool noEndBoxes) {
    return DrawBar(Plane{true}, box, bar, saveUnder, noEndBoxes);
}

void PlaceVerticalThumb(const Rect& track, Rect& thumb, int16_t position, int16_t size) {
    PlaceThumb(Plane{false}, track, thumb, position, size);
}

void PlaceHorizontalThumb(const Rect& track, Rect& thumb, int16_t position, int16_t size) {
    PlaceThumb(Plane{true}, track, thumb, position, size);
}

void DragVerticalThumb(const Rect& track, Rect& thumb, int16_t& percent) {
    DragThumb(Plane{false}, track, thumb, percent);
}

void DragHorizontalThumb(const Rect& track, Rect& thumb, int16_t& percent) {
    DragThumb(Plane{true}, track, thumb, percent);
}

void RepaintTrack(const Rect& track) {
    DrawGuard guard;
    graph::SetFillStyle(static_cast<uint16_t>(scrollMetrics.trackPattern),
                        static_cast<uint16_t>(scrollMetrics.trackColour));
    graph::Bar(track.x1, track.y1, track.x2, track.y2);
    FrameRect(track, scrollMetrics.barFrameColour);
}

}  // namespace ui
