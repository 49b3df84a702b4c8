// The stand-by box.
#include "ui/stand_by.h"

#include <algorithm>

#include "platform/graph/graph.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/menu_draw.h"
#include "ui/toolkit_graphics.h"

namespace ui {

namespace {

struct StandBy {
    bool shown = false;
};
StandBy standBy;

}  // namespace

void ShowStandBy(std::string_view message) {
    DrawGuard guard;
    const int16_t charW = machine::Wrap16(graph::TextWidth("X")), lh = LineHeight();
    const int16_t n = machine::Wrap16(std::max<size_t>(message.size(), 15));
    const int16_t x1 = machine::Wrap16(toolkit.centreX - (n / 2) * charW);
    const int16_t y1 = toolkit.centreY;
    // "stand by" stands two lines below the message, so the box holds three
    // lines: with two, its last line would hang out of the saved area.
    const Rect box{x1, y1, machine::Wrap16(x1 + (n + 2) * charW), machine::Wrap16(y1 + 3 * lh + 2 * 10)};
    int16_t status = kAreaOk;
    SaveArea(box, status);
    standBy.shown = status == kAreaOk;
    if (!standBy.shown) return;  // no room to keep the picture under it
    FillRect(box, scheme.panelColour);
    FrameRect(box, scheme.frameColour);
    graph::SetColor(static_cast<uint16_t>(scheme.textColour));
    const int16_t middle = machine::Wrap16((box.x1 + box.x2) / 2);
    graph::MoveTo(machine::Wrap16(middle - TextWidthOf(message) / 2), machine::Wrap16(y1 + 10 + lh));
    ShowText(message);
    graph::MoveTo(machine::Wrap16(middle - TextWidthOf("stand by") / 2), machine::Wrap16(y1 + 10 + 3 * lh));
    ShowText("stand by");
}

void InitStandBy() { standBy = StandBy{}; }

void RemoveStandBy() {
    if (!standBy.shown) return;
    int16_t status = 0;
    RestoreArea(status);
    standBy.shown = false;
}

}  // namespace ui
