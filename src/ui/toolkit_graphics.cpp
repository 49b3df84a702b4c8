// The toolkit's set-up, shut-down and small drawing routines.
#include "ui/toolkit_graphics.h"

#include <algorithm>
#include <string>

#include "devices/ems.h"
#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/pointer.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"
#include "ui/area_stack.h"
#include "ui/colour_scheme.h"
#include "ui/pointer_shape.h"
#include "ui/scroll_bar.h"
#include "ui/stand_by.h"

namespace ui {

// Keeps the toolkit's shared state and takes graphics, mouse, pointer and saved areas from set-up
// to shut-down, beside the small routines that boxes are drawn with. InitToolkit sets built-in
// values and the break hook; GM_init then fills in what depends on the graphics mode, and
// GM_initAreas records the EMS handle count that GM_close and CloseGraphics later compare with.
// The drawing routines work in graph's current colour and modes, so DrawGuard and ToolkitText set
// these up for a box and give the caller's colour and text setting back.
ToolkitState toolkit;

namespace {

uint16_t OpenHandles() {
    uint16_t count = devices::EmsHandleCount;
    devices::EmsOpenHandles(count);
    return count;
}

}  // namespace

void InitToolkit() {
    toolkit = ToolkitState{};
    InitColourScheme();
    InitAreaStack();
    InitPointerShape();
    InitScrollBars();
    InitStandBy();
    devices::hooks.BreakHook = GM_close;
}

void GM_init() {
    toolkit.colourCount = machine::Wrap16(graph::GetMaxColor() + 1);
    toolkit.screen = Rect{0, 0, graph::GetMaxX(), graph::GetMaxY()};
    toolkit.centreX = machine::Wrap16(toolkit.screen.x2 / 2);
    toolkit.centreY = machine::Wrap16(toolkit.screen.y2 / 2);
    graph::SetWriteMode(graph::CopyPut);
    LoadColourScheme(0);
    devices::keyEvent = devices::KeyEvent{};
    graph::SetViewPort(0, 0, graph::GetMaxX(), graph::GetMaxY(), true);
    graph::SetBkColor(0);
    graph::SetColor(15);
    devices::caret.shown = false;
    devices::caret.enabled = false;
    devices::caret.lastToggle = 0;
    // Must follow LoadColourScheme, which can change panelColour. XOR of this value with the panel
    // colour gives 15: panel 7 makes 8, and 7 ^ 8 = 15.
    scheme.caretColour = machine::Wrap16(scheme.panelColour ^ 15);
    devices::MouseButtons = 0;
}

void SetLineHeight() { toolkit.lineHeight = machine::Wrap16(graph::TextHeight("H") + 3); }

void GM_initAreas() {
    areaStack.restoreMode = 0;
    devices::MouseMode = true;
    for (int i = 1; i <= kAreaRecords; ++i) areaStack.records[i] = AreaRecord{};
    // Records count from 1, so index 1 means an empty stack; GM_close stops popping there.
    areaStack.index = 1;
    devices::EmsDetect();
    areaStack.emsInUse = devices::EmsPresent;
    // The baseline: handles open before the toolkit saved anything are not counted as its own at
    // shut-down.
    areaStack.emsHandlesAtStart = machine::Wrap16(devices::EmsHandleCount);
    if (toolkit.loadDefaultPointer) LoadPointerShape("Rarrow.CUR");
    devices::hooks.PrePollHook = nullptr;
    devices::hooks.AfterPollHook = nullptr;
}

void GM_close() {
    if (devices::EmsPresent && areaStack.emsInUse) {
        // Areas still on the stack hold handles the driver would keep after we end.
        int16_t status = 0;
        // Pops areas only until the handle count is back at the baseline. The index test ends the
        // loop when the surplus handles belong to something other than a saved area.
        while (OpenHandles() > static_cast<uint16_t>(areaStack.emsHandlesAtStart) && areaStack.index > 1)
            RestoreArea(status);
    }
    devices::CloseMouse();
    CloseGraphics();
}

void CloseGraphics() {
    devices::HidePointer();
    graph::CloseGraph();
    if (devices::EmsPresent && !toolkit.NoEMSwarn &&
        OpenHandles() > static_cast<uint16_t>(areaStack.emsHandlesAtStart)) {
        machine::WriteLn();
        machine::WriteLn("***** WARNING !!! *****");
        machine::WriteLn("You have called CloseGraphics");
        machine::WriteLn("with EMS handles pending.");
        machine::WriteLn("Use GM_close instead of CloseGraphics, CloseMouse.");
        machine::WriteLn("set NoEMSwarn=TRUE to avoid this text.");
        machine::WriteLn("You may need to re-boot.");
        machine::Sound(500);
        machine::Delay(150);
        machine::Sound(100);
        machine::Delay(200);
        machine::NoSound();
    }
}

void XorHighlight(const Rect& rect) {
    if (rect.x2 - rect.x1 <= 0 || rect.y2 - rect.y1 <= 0) return;
    uint16_t colour = graph::GetColor();
    int16_t status = 0;
    // RestoreArea is to XOR the saved picture onto the rectangle, which is filled with 15 in
    // between: a pixel of 3 comes back as 3 ^ 15 = 12.
    areaStack.restoreMode = graph::XORPut;
    SaveArea(rect, status);
    if (status == kAreaOk) {
        {
            devices::PointerHidden hidden;  // first: the software arrow leaves XOR mode behind
            graph::SetColor(15);
            graph::SetWriteMode(graph::CopyPut);
            FillRect(rect);
        }
        RestoreArea(status);
    } else {
        // No room to save it: invert line by line instead, which needs no memory
        // and never pops an area that belongs to someone else.
        devices::PointerHidden hidden;
        graph::SetColor(15);
        graph::SetLineStyle(graph::SolidLn, 0, graph::NormWidth);
        graph::SetWriteMode(graph::XORPut);
        // Each row is drawn once, both ends included, since a second pass would undo the
        // inversion. The 32-bit counter can pass a y2 of 32767 and end the loop.
        for (int32_t y = rect.y1; y <= rect.y2; ++y)
            graph::Line(rect.x1, machine::Wrap16(y), rect.x2, machine::Wrap16(y));
    }
    areaStack.status = status;
    // Back to copying, or the next area restored would be XORed onto the screen instead of
    // replacing it.
    areaStack.restoreMode = graph::CopyPut;
    graph::SetWriteMode(graph::CopyPut);
    graph::SetColor(colour);
}

void FillRect(const Rect& rect) {
    graph::PointType corners[4] = {{rect.x1, rect.y1}, {rect.x2, rect.y1}, {rect.x2, rect.y2},
                                   {rect.x1, rect.y2}};
    // FillPoly also draws the outline in the current colour, so giving the fill that colour makes
    // edge and interior match.
    graph::SetFillStyle(graph::SolidFill, graph::GetColor());
    graph::FillPoly(4, corners);
}

void FrameRect(const Rect& rect) { graph::Rectangle(rect.x1, rect.y1, rect.x2, rect.y2); }

void FillRect(const Rect& rect, int16_t colour) {
    graph::SetColor(static_cast<uint16_t>(colour));
    FillRect(rect);
}

void FrameRect(const Rect& rect, int16_t colour) {
    graph::SetColor(static_cast<uint16_t>(colour));
    FrameRect(rect);
}

// Each edge is clipped on its own, so a rectangle wholly outside comes out reversed: x 330 to 340
// on a screen ending at 319 gives x1 = 330, x2 = 319.
Rect ScreenPart(const Rect& rect) {
    return Rect{std::max<int16_t>(rect.x1, 0), std::max<int16_t>(rect.y1, 0),
                std::min<int16_t>(rect.x2, graph::GetMaxX()), std::min<int16_t>(rect.y2, graph::GetMaxY())};
}

bool PointerInRect(const Rect& rect) { return PointInRect(devices::MouseX, devices::MouseY, rect); }

void Beep(uint16_t frequency, uint16_t milliseconds) {
    machine::Sound(frequency);
    machine::Delay(milliseconds);
    machine::NoSound();
}

// Cuts the text just as ShowText does, so the measured width is that of the text drawn.
uint16_t TextWidthOf(std::string_view text) { return graph::TextWidth(ShortStringPart(text)); }

void ShowText(std::string_view text) { graph::OutText(ShortStringPart(text)); }

std::string FitText(std::string_view text, int32_t width) {
    std::string fitted(ShortStringPart(text));
    if (int32_t{TextWidthOf(fitted)} <= width) return fitted;
    while (!fitted.empty() && int32_t{TextWidthOf(fitted + "...")} > width) fitted.pop_back();
    // With 8-pixel characters and width 64, "abcdefghij" becomes "abcde...". When nothing fits,
    // the dots alone are returned, even if they are wider than width.
    return fitted + "...";
}

ToolkitText::ToolkitText() {
    graph::TextSettingsType t;
    graph::GetTextSettings(t);
    font = t.font;
    direction = t.direction;
    charSize = t.charSize;
    horiz = t.horiz;
    vert = t.vert;
    graph::GetUserCharSize(multX, divX, multY, divY);
    graph::SetTextStyle(graph::SmallFont, graph::HorizDir, graph::UserCharSize);
    graph::SetUserCharSize(1, 1, 1, 1);
}

ToolkitText::~ToolkitText() {
    graph::SetTextStyle(font, direction, static_cast<uint16_t>(charSize));
    graph::SetUserCharSize(multX, divX, multY, divY);
    // The constructor only reads the justification; DrawGuard changes it afterwards, and this
    // undoes that.
    graph::SetTextJustify(horiz, vert);
}

// The text member is built before this body runs, so the caller's justification is already
// recorded when it is replaced here.
DrawGuard::DrawGuard() : colour(graph::GetColor()) {
    devices::HidePointer();
    graph::SetWriteMode(graph::CopyPut);
    graph::SetTextJustify(graph::LeftText, graph::BottomText);
    graph::SetLineStyle(graph::SolidLn, 0xFFFF, graph::NormWidth);
}

// The text member's destructor runs after this body and restores the text setting. Write mode and
// line style stay as drawing left them.
DrawGuard::~DrawGuard() {
    devices::ShowPointer();
    graph::SetColor(colour);
}

}  // namespace ui
