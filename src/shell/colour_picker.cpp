// The colour picker's three panels over the bottom left of the canvas.
#include "shell/colour_picker.h"

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "devices/shared_types.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "shell/draw_state.h"
#include "ui/area_stack.h"
#include "ui/toolkit_graphics.h"

namespace shell {

// Lets the user click a colour, fill pattern or line style: the colour goes to the caller's
// variable, the others to DrawState. InitPickerLayout must run first, because drawing and hit
// testing both take their cell sizes from PickerLayout and so agree on where a cell lies.
// OpenColourPicker saves the screen under the panels, draws them, polls for a click or key, then
// restores the screen. SpaceBarHook enters the same path, and pickerOpen keeps it from nesting.
constinit PickerLayoutRecord PickerLayout{};

namespace {

bool pickerOpen = false;  // the space bar does not open a second picker inside the first

// Leaving out the borders keeps the offset from x1 below the width: in a panel from x 0 to 256
// with 8-pixel columns the largest offset, 255, gives column 31, not 32.
bool StrictlyInside(int16_t x, int16_t y, const ui::Rect& r) {
    return r.x1 < x && x < r.x2 && r.y1 < y && y < r.y2;
}

// The click's cross, clipped to the panel it hit so that it never lands on
// the picture outside the saved panels.
void MarkClick(int16_t x, int16_t y, const ui::Rect& panel) {
    graph::ViewPortType view;
    graph::GetViewSettings(view);
    graph::SetViewPort(panel.x1, panel.y1, panel.x2, panel.y2, true);
    int16_t px = machine::Wrap16(x - panel.x1), py = machine::Wrap16(y - panel.y1);
    graph::SetColor(0);
    graph::Line(machine::Wrap16(px - 3), machine::Wrap16(py - 3), machine::Wrap16(px + 3),
                machine::Wrap16(py + 3));
    graph::Line(machine::Wrap16(px - 3), machine::Wrap16(py + 3), machine::Wrap16(px + 3),
                machine::Wrap16(py - 3));
    graph::SetViewPort(view.x1, view.y1, view.x2, view.y2, view.clip);
}

const ui::Rect* PanelHit(int16_t x, int16_t y) {
    if (StrictlyInside(x, y, PickerLayout.colourPanel)) return &PickerLayout.colourPanel;
    if (StrictlyInside(x, y, PickerLayout.patternPanel)) return &PickerLayout.patternPanel;
    if (StrictlyInside(x, y, PickerLayout.linePanel)) return &PickerLayout.linePanel;
    return nullptr;
}

}  // namespace

// Stacks the panels upward from the bottom. With MaxX 319, MaxY 199 and MaxColour 255, unit is 1
// and band 49; the colour panel spans x 0..256 and y 150..198, so its cells are 8 x 6, the pattern
// panel takes y 137..149 and the line panel y 124..136.
void InitPickerLayout() {
    pickerOpen = false;
    PickerLayoutRecord& p = PickerLayout;
    p = PickerLayoutRecord{};
    const int16_t maxX = graph::GetMaxX(), maxY = graph::GetMaxY();
    const int16_t maxColour = machine::Wrap16(graph::GetMaxColor());
    p.unit = machine::Wrap16(maxColour > 0 ? maxX / maxColour : 1);
    p.band = machine::Wrap16(maxY / 4);
    p.colourPanel = ui::Rect{0, machine::Wrap16(maxY - p.band), machine::Wrap16((maxColour + 1) * p.unit),
                             machine::Wrap16(maxY - 1)};
    p.cw = machine::Wrap16((p.colourPanel.x2 - p.colourPanel.x1) / 32);
    p.ch = machine::Wrap16((p.colourPanel.y2 - p.colourPanel.y1) / 8);
    const int16_t x1 = p.colourPanel.x1;
    p.patternPanel.x1 = x1;
    // Pattern and line cells are two colour cells wide; DrawPicker and PickerHitTest repeat this
    // factor, so all three must change together.
    p.patternPanel.x2 = machine::Wrap16(x1 + 12 * 2 * p.cw);
    p.patternPanel.y2 = machine::Wrap16(p.colourPanel.y1 - 1);
    p.patternPanel.y1 = machine::Wrap16(p.patternPanel.y2 - 2 * p.ch);
    p.linePanel.x1 = x1;
    p.linePanel.x2 = machine::Wrap16(x1 + 8 * 2 * p.cw);
    p.linePanel.y2 = machine::Wrap16(p.patternPanel.y1 - 1);
    p.linePanel.y1 = machine::Wrap16(p.linePanel.y2 - 2 * p.ch);
    p.sampleInset = 2;
}

void DrawPicker() {
    const PickerLayoutRecord& p = PickerLayout;
    const int16_t front = DrawState.frontColour;
    const devices::PointerHidden hidden;
    const ui::Rect& cp = p.colourPanel;
    for (int16_t i = 0; i < 32; ++i) {
        for (int16_t j = 0; j < 8; ++j) {
            // Colours run down each column: column 2, row 2 is 2 + 8 * 2 = 18. PickerHitTest
            // computes the number the same way.
            graph::SetFillStyle(graph::SolidFill, static_cast<uint16_t>(j + 8 * i));
            int16_t bx = machine::Wrap16(cp.x1 + i * p.cw), by = machine::Wrap16(cp.y1 + j * p.ch);
            graph::Bar(bx, by, machine::Wrap16(bx + p.cw), machine::Wrap16(by + p.ch));
        }
    }
    // The press that led here must be over before OpenColourPicker polls, or it would count as the
    // choosing click.
    devices::WaitAllReleased();
    graph::SetWriteMode(graph::CopyPut);
    graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
    graph::SetColor(15);
    graph::Rectangle(cp.x1, cp.y1, cp.x2, cp.y2);
    const ui::Rect& pp = p.patternPanel;
    for (int16_t i = 0; i < 12; ++i) {
        int16_t x = machine::Wrap16(pp.x1 + 2 * p.cw * i);
        graph::SetFillStyle(static_cast<uint16_t>(i), static_cast<uint16_t>(front));
        graph::Bar(x, pp.y1, machine::Wrap16(x + 2 * p.cw), pp.y2);
        graph::Rectangle(x, pp.y1, machine::Wrap16(x + 2 * p.cw), pp.y2);
    }
    const ui::Rect& lp = p.linePanel;
    graph::SetColor(static_cast<uint16_t>(front));
    graph::SetFillStyle(graph::SolidFill, 0);
    graph::Bar(lp.x1, lp.y1, lp.x2, lp.y2);
    const int16_t mid = machine::Wrap16((lp.y1 + lp.y2) / 2);
    for (int16_t i = 0; i < 8; ++i) {
        int16_t x = machine::Wrap16(lp.x1 + 2 * p.cw * i);
        graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
        graph::Rectangle(x, lp.y1, machine::Wrap16(x + 2 * p.cw), lp.y2);
        // Cells 0 to 3 show the four styles thin, 4 to 7 the same styles thick, as PickerHitTest
        // decodes them.
        graph::SetLineStyle(static_cast<uint16_t>(i % 4), 0xFFFF, i < 4 ? graph::NormWidth : graph::ThickWidth);
        graph::Line(machine::Wrap16(x + p.sampleInset), mid, machine::Wrap16(x + 2 * p.cw - p.sampleInset),
                    mid);
    }
    // The last sample leaves a thick style 3 line set, which later drawing would otherwise
    // inherit.
    graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
    graph::SetColor(static_cast<uint16_t>(front));
}

// Only a colour cell writes target and the graphics library; a pattern or line cell changes
// DrawState alone and reaches the library through ApplyDrawState.
bool PickerHitTest(int16_t x, int16_t y, int16_t& target) {
    const PickerLayoutRecord& p = PickerLayout;
    if (StrictlyInside(x, y, p.colourPanel)) {
        int16_t colour = machine::Wrap16((y - p.colourPanel.y1) / p.ch + 8 * ((x - p.colourPanel.x1) / p.cw));
        target = colour;
        graph::SetColor(static_cast<uint16_t>(colour));
        graph::SetFillStyle(graph::SolidFill, static_cast<uint16_t>(colour));
        return true;
    }
    if (StrictlyInside(x, y, p.patternPanel)) {
        uint16_t i = static_cast<uint16_t>((x - p.patternPanel.x1) / (2 * p.cw));
        DrawState.fillPattern = i;
        DrawState.filled = i != 0;
        return true;
    }
    if (StrictlyInside(x, y, p.linePanel)) {
        uint16_t i = static_cast<uint16_t>((x - p.linePanel.x1) / (2 * p.cw));
        // Cell 6 gives style 6 % 4 = 2 with thickness 3.
        DrawState.lineStyle = i % 4;
        DrawState.lineThickness = i < 4 ? 1 : 3;
        return true;
    }
    return false;
}

void OpenColourPicker(int16_t& target, bool isFront) {
    int16_t status = 0;
    const ui::Rect* panels[] = {&PickerLayout.colourPanel, &PickerLayout.patternPanel, &PickerLayout.linePanel};
    // Counted before the panels are kept, so that the restore removes them and leaves areas opened
    // earlier in place.
    const int before = ui::AreaCount();
    for (const ui::Rect* panel : panels) ui::KeepArea(*panel, status);
    pickerOpen = true;
    DrawPicker();
    for (;;) {
        devices::ReadMouseState();
        // Copied before the wait for release, so the choice is made where the button went down
        // even if the pointer moves on.
        const int16_t x = devices::MouseX, y = devices::MouseY;
        if (devices::MouseButtons == 1 || devices::MouseButtons == 2) {
            devices::WaitAllReleased();
            const ui::Rect* panel = PanelHit(x, y);
            if (panel && PickerHitTest(x, y, target)) {
                {
                    const devices::PointerHidden hidden;
                    MarkClick(x, y, *panel);
                }
                // For the front colour this also replaces the colour 0 that MarkClick left set,
                // even after a pattern or line click that did not change target.
                if (isFront) graph::SetColor(static_cast<uint16_t>(target));
                else graph::SetBkColor(static_cast<uint16_t>(target));
                machine::Delay(100);
            }
            break;
        }
        if (machine::KeyPressed()) break;
        machine::Delay(1);
    }
    ui::RestoreAreasDownTo(before);
    pickerOpen = false;
}

void SpaceBarHook() {
    using devices::keyEvent;
    if (pickerOpen || !keyEvent.pressed || keyEvent.ch != ' ') return;
    if (devices::DemoFlag) return;
    // In an entry line the space bar types a space.
    if (devices::caret.enabled) return;
    // Cleared before the picker opens, so that the same space is not taken as input a second time.
    keyEvent.pressed = false;
    OpenColourPicker(DrawState.frontColour, true);
}

}  // namespace shell
