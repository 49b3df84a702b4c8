// The text tool: one line of stroked text moved as a live preview over the
// canvas and stamped with each left click.
#include <algorithm>

#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "tools/drag.h"
#include "tools/tool_frame.h"
#include "tools/tools.h"
#include "ui/dialogs.h"
#include "ui/heap_reserve.h"
#include "ui/input_line.h"

namespace tools {

namespace {

graph::TextSettingsType SavedText{graph::SmallFont, graph::HorizDir, graph::UserCharSize,
                                  graph::LeftText, graph::BottomText};

// The library's multipliers are unsigned: a scale below 1 draws at 1.
inline uint16_t Scale(int16_t s) { return s < 1 ? 1 : static_cast<uint16_t>(s); }

// The area kept under the preview, relative to its top-left corner P: the
// box of the text's settings, widened to every pixel the text sets (at some
// scales descenders reach past one and a half heights).
struct PreviewArea {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

PreviewArea AreaOf(int16_t width, int16_t height) {
    PreviewArea a{0, 0, width, height};
    int16_t x1, y1, x2, y2;
    if (graph::TextExtent(0, 0, Tools.textToolText, x1, y1, x2, y2)) {
        a.x1 = std::min(a.x1, x1);
        a.y1 = std::min(a.y1, y1);
        a.x2 = std::max(a.x2, x2);
        a.y2 = std::max(a.y2, y2);
    }
    return a;
}

void SaveUnder(void* buffer, Point16 p, const PreviewArea& a) {
    graph::GetImage(machine::Wrap16(p.x + a.x1), machine::Wrap16(p.y + a.y1), machine::Wrap16(p.x + a.x2), machine::Wrap16(p.y + a.y2), buffer);
}

void PutBack(const void* buffer, Point16 p, const PreviewArea& a) {
    graph::PutImage(machine::Wrap16(p.x + a.x1), machine::Wrap16(p.y + a.y1), buffer, graph::CopyPut);
}

void DrawPreview(Point16 p) {
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(static_cast<uint16_t>(shell::DrawState.frontColour));
    graph::OutTextXY(p.x, p.y, Tools.textToolText);
}

}  // namespace

void RestoreTextDefaults() {
    graph::SetTextJustify(SavedText.horiz, SavedText.vert);
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, graph::UserCharSize);
    graph::SetUserCharSize(1, 1, 1, 1);
}

void TextTool() {
    BeginTool();
    ui::InputLine("Enter text:          ", Tools.textToolText, Tools.textToolText);

    const auto& ds = shell::DrawState;
    graph::GetTextSettings(SavedText);
    graph::SetTextJustify(graph::LeftText, graph::TopText);
    graph::SetColor(static_cast<uint16_t>(ds.frontColour));
    const int16_t direction = ds.textVertical == 1 ? graph::VertDir : graph::HorizDir;
    graph::SetTextStyle(ds.textFont, direction, graph::UserCharSize);
    // Measured at scale 1 first: a huge scale would overflow the library's
    // 16-bit widths, and such a text is refused anyway.
    graph::SetUserCharSize(1, 1, 1, 1);
    const int32_t unitWidth = graph::TextWidth(Tools.textToolText);
    const int32_t unitHeight = graph::TextHeight(Tools.textToolText);
    const int32_t maxX = graph::GetMaxX(), maxY = graph::GetMaxY();
    int32_t tw = unitWidth * Scale(ds.textScaleX), th = unitHeight * Scale(ds.textScaleY);
    if (tw < 4 * maxX && th < 4 * maxY) {
        graph::SetUserCharSize(Scale(ds.textScaleX), 1, Scale(ds.textScaleY), 1);
        tw = graph::TextWidth(Tools.textToolText);
        th = graph::TextHeight(Tools.textToolText);
    }
    int32_t width, height;
    if (ds.textVertical == 1) {
        width = RoundHalfAway(th * 1.5);
        height = tw;
    } else {
        width = tw;
        height = RoundHalfAway(th * 1.5);
    }
    if (width >= maxX) {
        RestoreTextDefaults();
        ui::ShowMessage("Please reduce text length.");
        return;
    }
    if (height >= maxY) {
        RestoreTextDefaults();
        ui::ShowMessage("Please reduce text height.");
        return;
    }
    const int16_t w = machine::Wrap16(width), h = machine::Wrap16(height);
    const PreviewArea area = AreaOf(w, h);
    const uint16_t size = graph::ImageSize(area.x1, area.y1, area.x2, area.y2);
    if (size == 0 || size >= machine::MemAvail()) {
        RestoreTextDefaults();
        ui::ShowMessage("Not enough memory!  Reduce text size.");
        return;
    }
    void* buffer = ui::AllocWithReserve(size);
    if (buffer == nullptr) {  // the user declined to end the program: leave the canvas alone
        RestoreTextDefaults();
        return;
    }

    Poll();
    Point16& p = Points.pointA;
    p = Point16{1, machine::Wrap16(maxY - 1)};
    SaveUnder(buffer, p, area);
    DrawPreview(p);
    const devices::PointerHidden hidden;
    devices::SetSoftPointerOff(true);
    for (;;) {
        Poll();
        devices::ClampPointer(1, 1, maxX - w - 1, maxY - h - 1);
        const Point16 q = Pointer();
        if (!SamePoint(q, p)) {
            {
                const devices::PointerHidden hidden;
                PutBack(buffer, p, area);
                SaveUnder(buffer, q, area);
                DrawPreview(q);
            }
            p = q;
        }
        if (ButtonState() == 1) {
            devices::WaitAllReleased();
            const devices::PointerHidden hidden;
            CommitShape(kTextStamp, p, p.x, p.y, graph::CopyPut, false);
            SaveUnder(buffer, p, area);
        }
        if (Cancelled()) break;
    }
    PutBack(buffer, p, area);
    machine::FreeMem(buffer, size);
    RestoreTextDefaults();
    devices::SetSoftPointerOff(false);
}

}  // namespace tools
