// Dragging a titled window by its title bar.
#include "ui/window_drag.h"

#include <algorithm>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/menu_draw.h"
#include "ui/toolkit_graphics.h"

namespace ui {

namespace {

using devices::keyEvent;

// The outline of a titled window while it is dragged.
Rect WindowRect(const MenuRecord& m) {
    // The title bar sits above the box, so the top edge comes from it and the other three from the
    // box.
    return Rect{m.box.x1, m.titleBar.y1, m.box.x2, m.box.y2};
}

}  // namespace

void DragOutline(const Rect& r) {
    graph::SetWriteMode(graph::XORPut);
    graph::SetColor(static_cast<uint16_t>(scheme.dragColour));
    graph::Rectangle(r.x1, r.y1, r.x2, r.y2);
    graph::SetWriteMode(graph::CopyPut);
}

void DragWindow(MenuRecord& menu) {
    constexpr int16_t kStep = 2;
    uint16_t colour = graph::GetColor();
    Rect start = WindowRect(menu);
    int16_t grabX = devices::MouseX, grabY = devices::MouseY;
    int16_t width = machine::Wrap16(start.x2 - start.x1);
    int16_t height = machine::Wrap16(start.y2 - start.y1);
    // Leaves room for the shadow: with GetMaxX 639, shadow 3 and width 200 the limit is 436, so
    // the window ends at 636 and its shadow at 639.
    int16_t maxX1 = machine::Wrap16(graph::GetMaxX() - toolkit.shadowDX - width);
    int16_t maxY1 = machine::Wrap16(graph::GetMaxY() - toolkit.shadowDY - height);
    Rect shown = start;
    {
        devices::PointerHidden hidden;
        DragOutline(shown);
    }
    for (;;) {
        // A key ends the drag here; it stays pending for the menu.
        devices::PollEvent();
        if (keyEvent.pressed || (devices::MouseButtons & 3) == 0) break;
        // Measured from the grab point, not the last position, so rounding never adds up. Division
        // truncates toward zero: 5 gives 4, -3 gives -2, 1 gives 0.
        int32_t dx = (devices::MouseX - grabX) / kStep * kStep;
        int32_t dy = (devices::MouseY - grabY) / kStep * kStep;
        // A window too wide for the screen has a negative maxX1; raising it to 0 keeps clamp's
        // bounds in order and pins the window to the left edge.
        int32_t x1 = std::clamp<int32_t>(start.x1 + dx, 0, std::max<int16_t>(maxX1, 0));
        int32_t y1 = std::clamp<int32_t>(start.y1 + dy, 0, std::max<int16_t>(maxY1, 0));
        if (x1 != shown.x1 || y1 != shown.y1) {
            devices::PointerHidden hidden;
            // Erases the old outline, so it must run before shown changes.
            DragOutline(shown);
            shown = OffsetRect(start, machine::Wrap16(x1 - start.x1), machine::Wrap16(y1 - start.y1));
            DragOutline(shown);
        }
    }
    {
        devices::PointerHidden hidden;
        DragOutline(shown);
    }
    graph::SetColor(colour);
    // Not moved: the outline is already gone and the window itself was never touched.
    if (shown.x1 == start.x1 && shown.y1 == start.y1) return;
    int16_t status = 0;
    // Areas come back in reverse order of saving, so the title bar, saved last, goes first.
    RestoreArea(status);  // title bar
    RestoreArea(status);  // box
    menu.x = machine::Wrap16(menu.x + shown.x1 - start.x1);
    menu.y = machine::Wrap16(menu.y + shown.y1 - start.y1);
    // The old highlight rectangle refers to the place the window has left.
    menu.highlight = Rect{};
    OpenMenu(menu, true);
    DrawTitleBar(menu, true);
}

}  // namespace ui
