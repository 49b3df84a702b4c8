// The program's pointer: the mouse driver's, or an XOR arrow the keys move.
#include "devices/pointer.h"

#include <algorithm>

#include "devices/input.h"
#include "devices/mouse.h"
#include "devices/shared_types.h"
#include "platform/graph/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/wrap16.h"

namespace devices {

bool MousePresent = false;
int16_t PointerX = -40, PointerY = -40;
int16_t SoftX = -40, SoftY = -40;
int16_t ArrowStep = 1;
uint8_t LastArrowKey = 0;
bool SoftPointerOff = false;
uint8_t LastToolKey = ' ';

namespace {

bool mouseLeftWasDown = false;  // the driver's left button at the last poll
bool keyButtonHeld = false;     // Enter or "+" holds the left button while a mouse is present
// The software arrow counts shows and hides as the driver's ShowCount does:
// visible at 0, a show never above 0, so unpaired calls cannot leave a stray
// XOR copy. It stands at (SoftX, SoftY), drawn only while visible.
int16_t softShowCount = -1;

uint16_t FrontColour() { return hooks.FrontColourHook ? static_cast<uint16_t>(hooks.FrontColourHook()) : 15; }

// The space bar reaches the shell's picker as it does from the toolkit's
// polls: as a key event for AfterPollHook. The pending event is kept.
void SpaceBarToHook() {
    if (DemoFlag || !hooks.AfterPollHook) return;
    const KeyEvent pending = keyEvent;
    keyEvent = KeyEvent{true, ' ', 0, kDirNone};
    hooks.AfterPollHook();
    keyEvent = pending;
}

}  // namespace

void InitPointer() {
    MousePresent = false;
    PointerX = PointerY = -40;
    SoftX = SoftY = -40;
    ArrowStep = 1;
    LastArrowKey = 0;
    SoftPointerOff = false;
    keyButtonHeld = false;
    mouseLeftWasDown = false;
    softShowCount = -1;
    LastToolKey = ' ';
}

void StartPointer() {
    int16_t status = 0, buttons = 0;
    ResetMouse(status, buttons);
    MousePresent = status != 0;
    if (MousePresent) return;
    PointerX = PointerY = -40;
    SoftX = SoftY = -40;
    DrawSoftPointer(SoftX, SoftY);
    softShowCount = 0;
}

void SetPointerRange() {
    SetMouseYRange(0, 199);
    SetMouseXRange(0, 639);
}

void ShowPointer() {
    if (MousePresent) {
        ShowMouse();
    } else if (softShowCount < 0 && ++softShowCount == 0) {
        DrawSoftPointer(SoftX, SoftY);
    }
}

void HidePointer() {
    if (MousePresent) HideMouse();
    else if (softShowCount-- == 0) DrawSoftPointer(SoftX, SoftY);
}

bool SoftPointerVisible() { return !MousePresent && softShowCount == 0; }

void DrawSoftPointer(int16_t x, int16_t y) {
    if (SoftPointerOff) return;
    graph::SetColor(15);
    graph::SetLineStyle(graph::SolidLn, 0, graph::NormWidth);
    graph::SetWriteMode(graph::XORPut);
    auto at = [](int v, int d) { return machine::Wrap16(v + d); };
    graph::Line(at(x, 1), y, at(x, 10), y);
    graph::Line(x, at(y, 1), x, at(y, 10));
    graph::Line(at(x, 10), y, x, at(y, 10));
    graph::Line(at(x, 1), at(y, 1), at(x, 12), at(y, 12));
    graph::SetColor(FrontColour());
}

void MovePointer(int16_t x, int16_t y) {
    if (!MousePresent) {
        if (softShowCount == 0) {
            DrawSoftPointer(SoftX, SoftY);
            DrawSoftPointer(x, y);
        }
        SoftX = x;
        SoftY = y;
    }
    SetMousePos(x, y);
}

void PlacePointer(int16_t x, int16_t y) {
    MovePointer(x, y);
    PointerX = x;
    PointerY = y;
}

void ClampPointer(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // 16-bit results wrap as the coordinates do.
    auto clamp = [](int16_t v, int32_t lo, int32_t hi) {
        if (v < lo) return machine::Wrap16(static_cast<uint16_t>(lo));
        if (v > hi) return machine::Wrap16(static_cast<uint16_t>(hi));
        return v;
    };
    PointerX = clamp(PointerX, x1, x2);
    PointerY = clamp(PointerY, y1, y2);
}

void SetSoftPointerOff(bool off) {
    SoftPointerOff = off;
    if (off) return;
    SoftX = PointerX;
    SoftY = PointerY;
}

void ReleaseKeyButton() { keyButtonHeld = false; }

void PollPointer(int16_t& x, int16_t& y, int16_t& count, int16_t& buttons) {
    machine::Delay(1);
    if (MousePresent) {
        GetMouse(x, y, count, buttons);
        // The driver reports the mouse's own buttons at every read, which
        // would let go of a keyboard press at the next poll: with a mouse
        // present the key's press is held until Enter or "+" again (or the
        // mouse's left button comes up), so the keyboard alone can drag.
        const bool leftDown = (buttons & 1) != 0;
        if (mouseLeftWasDown && !leftDown) keyButtonHeld = false;
        mouseLeftWasDown = leftDown;
        if (keyButtonHeld) buttons = machine::Wrap16(buttons | 1);
    }
    if (!KeyWaiting()) return;
    uint8_t k = NextKeyByte();
    if (k == '+' || k == 13) {
        buttons = buttons == 1 ? 0 : 1;
        if (MousePresent) keyButtonHeld = buttons == 1;
    } else if (k == 27) {
        buttons = 2;
        keyButtonHeld = false;
    } else if (k == ' ') {
        SpaceBarToHook();
    }
    if (k != 0) return;

    uint8_t s = NextKeyByte();
    ArrowStep = s == LastArrowKey ? machine::Wrap16(ArrowStep + 1) : 1;
    LastArrowKey = s;
    int32_t nx = x, ny = y;
    switch (s) {
        case kScanUp: ny -= ArrowStep; break;
        case kScanDown: ny += ArrowStep; break;
        case kScanRight: nx += ArrowStep; break;
        case kScanLeft: nx -= ArrowStep; break;
        case kScanHome: nx -= ArrowStep; ny -= ArrowStep; break;
        case kScanPgUp: nx += ArrowStep; ny -= ArrowStep; break;
        case kScanEnd: nx -= ArrowStep; ny += ArrowStep; break;
        case kScanPgDn: nx += ArrowStep; ny += ArrowStep; break;
        default: break;
    }
    x = machine::Wrap16(std::clamp<int32_t>(nx, 0, graph::GetMaxX()));
    y = machine::Wrap16(std::clamp<int32_t>(ny, 0, graph::GetMaxY()));
    MovePointer(x, y);
    SoftX = x;
    SoftY = y;
    // Held keys must not pile up: each poll sees the newest repeat.
    machine::FlushKeyboard();
}

void WaitAllReleased() {
    WaitRelease(1);
    WaitRelease(2);
    WaitRelease(3);
}

bool CancelRequested() {
    LastToolKey = ' ';
    if (KeyWaiting()) {
        uint8_t ch = NextKeyByte();
        uint8_t scan = ch == 0 ? NextKeyByte() : 0;
        LastToolKey = ch == 0 ? scan : ch;
        if (ch == 27) return true;
        // Any other key is the next poll's: typed quickly, it arrived between
        // the poll and this test, and dropping it would lose a move or a click.
        HoldKey(ch, scan);
    }
    return MouseButtons == 2;
}

}  // namespace devices
